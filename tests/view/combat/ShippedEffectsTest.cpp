// The shipped combat data against the view's effects: the shop's weapons as
// sold, and every effect a projectile names is one of the view's pools.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/data/CombatData.h"
#include "sim/map/GameMapData.h"
#include "view/effects/EffectBlueprints.h"
#include "view/effects/EffectPlayer.h"

namespace {

TEST(WeaponTest, TheShippedDataFollowsTheShopAndNamesOnlyPoolsThatExist) {
  platform::Context ctx;
  const Morvet::CombatCatalog& c = Morvet::CombatCatalog::Of(ctx);
  EXPECT_TRUE(c.errors().empty());
  struct Shop {
    int damage, ammo;
    float rate;
  };
  const Shop shop[] = {{18, 19, 4},    {22, 18, 3}, {13, 40, 8},    {120, 6, 2},
                       {13, 12, 0.9f}, {8, 60, 15}, {120, 7, 0.5f}, {14, 40, 8}};
  std::set<std::string> pools;
  for (auto& p : c.pools) pools.insert(p.poolName);
  // The effects are the view's pools.
  Morvet::EffectPlayer* effects = Morvet::InstallEffects(ctx, ctx.world());
  auto shown = [&](const std::string& fx) { return effects->pooler->FindPool(fx) != nullptr; };
  for (const char* fixed : {"DamagePopup", "LandDust", "BodyHit"}) EXPECT_TRUE(shown(fixed)) << fixed;
  for (std::size_t i = 0; i < Morvet::kShopWeaponIds.size(); ++i) {
    const Morvet::WeaponData* w = c.FindWeapon(Morvet::kShopWeaponIds[i]);
    ASSERT_NE(w, nullptr) << Morvet::kShopWeaponIds[i];
    EXPECT_EQ(w->damage, shop[i].damage);
    EXPECT_EQ(w->ammo, shop[i].ammo);
    EXPECT_FLOAT_EQ(w->rateOfFire, shop[i].rate);
    EXPECT_TRUE(pools.count(w->projectile)) << w->projectile;
  }
  for (auto& p : c.projectiles)
    for (const std::string* fx : {&p.bodyHitVFX, &p.explosionVFX, &p.obstacleHitVFX, &p.shieldHitVFX})
      EXPECT_TRUE(shown(*fx)) << p.id << ": " << *fx;
  for (const char* id : {"health_pack", "shield_pack", "grenade_pack", "ammo_pack"})
    EXPECT_NE(c.FindPowerUp(id), nullptr);
}

}  // namespace
