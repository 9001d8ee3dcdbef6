// The simulation runs with no view attached: the match's simulation builds a
// whole scene (a whole match played headless is in tests/sim/match).
#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Projectile.h"
#include "sim/combat/Weapon.h"
#include "sim/items/ItemSpawner.h"
#include "sim/match/GameManager.h"
#include "sim/match/MatchSetup.h"

TEST(SimAlone, TheMatchSimulationBuildsItsMapsCombatAndPoolsWithNoView) {
  platform::Context ctx;
  platform::ContextScope scope(ctx);
  Morvet::PrepareMatchSimulation(ctx);
  Morvet::GameManager* gm = nullptr;
  ctx.scenes().Register("Game", [&](platform::World& w) { gm = Morvet::BuildMatchSimulation(ctx, w); });
  ctx.scenes().LoadScene("Game");
  for (int i = 0; i < 3; ++i) ctx.Tick(1.0f / 60);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(Morvet::GameManager::instance(ctx), gm);
  EXPECT_GE(gm->maps.size(), 3u);
  EXPECT_NE(gm->getActiveMap(), nullptr);
  EXPECT_FALSE(gm->multiKillMessages.empty());
  ASSERT_TRUE(gm->pooler && gm->itemSpawner);
  // The projectile pools are filled from the simulation's blueprints.
  const Morvet::ObjectPooler::Pool* bullets = gm->pooler->FindPool("Bullet");
  ASSERT_NE(bullets, nullptr);
  ASSERT_FALSE(bullets->pooledObjects.empty());
  EXPECT_NE(bullets->pooledObjects.front()->GetComponent<Morvet::Projectile>(), nullptr);
  // A weapon fires from its muzzle, ahead of the grip.
  platform::GameObject* pistol = ctx.world().Instantiate(Morvet::WeaponBlueprintName("pistol"));
  ASSERT_NE(pistol, nullptr);
  const Morvet::Weapon* weapon = pistol->GetComponent<Morvet::Weapon>();
  ASSERT_TRUE(weapon && weapon->shootPoint);
  EXPECT_GT(weapon->shootPoint->transform().localPosition.x, 0);
  for (const char* blueprint : {"Grenade", "WeaponPickup", "PowerUpPickup", "MapFixture"})
    EXPECT_TRUE(ctx.world().HasBlueprint(blueprint)) << blueprint;
}
