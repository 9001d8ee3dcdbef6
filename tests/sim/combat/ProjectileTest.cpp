// One projectile's flight in a bare world: leaving its shooter, turning
// back, stopping, hitting walls, expiring and coming back from its pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/physics/BoxCollider2D.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/CombatEvents.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Projectile.h"
#include "sim/room/PlayerInstance.h"

namespace {

class ProjectileFixture : public ::testing::Test {
 protected:
  ProjectileFixture() : scope_(ctx) {
    auto& w = ctx.world();
    w.RegisterBlueprint("Shot", [](platform::World& world) {
      platform::GameObject* o = world.CreateObject("Shot");
      o->AddComponent<Morvet::Projectile>()->obstacleHitVFX = "Hit";
      return o;
    });
    pooler = w.CreateObject("Pooler")->AddComponent<Morvet::ObjectPooler>();
    pooler->pools.push_back({"Shots", {}, "Shot", nullptr, 1});
    // The shooter: a character body around the origin.
    platform::GameObject* body = w.CreateObject("Shooter");
    body->tag = "Player";
    body->AddComponent<platform::BoxCollider2D>(platform::Vec2{0.7f, 1.3f});
    shooter = body->AddComponent<Morvet::PlayerController>();
    shooter->health = 100;
    me = std::make_shared<Morvet::PlayerInstance>(1, "me", true, false, 0, Morvet::Cosmetics{}, 1);
    ctx.Tick(dt);
    shooter->playerInstance = me;  // after its start, which looks for a match record
    Morvet::CombatEvents::Of(ctx).effect.Add([this](const Morvet::CombatEffect& e) { shown.push_back(e.name); });
  }

  Morvet::Projectile* Launch(float speed, float acceleration, int xDir, float lifetime, bool keepAbove = false,
                             bool face = false) {
    platform::GameObject* o = pooler->Spawn("Shots", {0, 0.2f, 0});
    auto* p = o->GetComponent<Morvet::Projectile>();
    p->keepVelocityAboveZero = keepAbove;
    p->alwaysFaceMoveDirection = face;
    p->Reset(speed, acceleration, xDir, lifetime, false, me, 0);
    return p;
  }
  void Wall(float x) {
    ctx.world().CreateObject("Wall")->AddComponent<platform::BoxCollider2D>(platform::Vec2{0.5f, 4})->transform();
    ctx.world().FindObjectsOfType<platform::BoxCollider2D>().back()->transform().localPosition = {x, 0, 0};
    ctx.Tick(dt);
  }
  // The "Hit" effects shown since the last clear.
  int Effects() const { return static_cast<int>(std::count(shown.begin(), shown.end(), "Hit")); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) ctx.Tick(dt);
  }

  static constexpr float dt = 0.02f;
  platform::Context ctx;
  platform::ContextScope scope_;
  Morvet::ObjectPooler* pooler = nullptr;
  std::vector<std::string> shown;  // names of the effects shown
  Morvet::PlayerController* shooter = nullptr;
  std::shared_ptr<Morvet::PlayerInstance> me;
};

TEST_F(ProjectileFixture, ItLeavesItsShooterAndFliesBackThroughItWithoutAHit) {
  // A pickup on the way arms it and is flown through.
  platform::GameObject* pickup = ctx.world().CreateObject("Pickup");
  pickup->tag = "Pickup";
  pickup->transform().localPosition = {1.5f, 0, 0};
  pickup->AddComponent<platform::BoxCollider2D>(platform::Vec2{0.5f, 2})->SetTrigger(true);
  ctx.Tick(dt);
  Morvet::Projectile* p = Launch(10, -20, 1, 0, false, true);
  Run(27);  // just past half a second: it has turned at x = 2.5
  EXPECT_FALSE(p->ended());
  EXPECT_LT(p->curSpeed(), 0);
  EXPECT_EQ(p->transform().localScale.x, -1);  // mirrored to face its way
  Run(40);                                     // back through the shooter and on
  EXPECT_FALSE(p->ended());
  EXPECT_LT(p->transform().position().x, -1);
  EXPECT_TRUE(p->armed());
  EXPECT_EQ(shooter->health, 100);
}

TEST_F(ProjectileFixture, AProjectileThatMayNotTurnBackStopsInPlace) {
  Morvet::Projectile* p = Launch(10, -20, -1, 0, true);
  Run(40);
  const float x = p->transform().position().x;
  EXPECT_NEAR(x, -2.5f, 0.15f);
  EXPECT_EQ(p->curSpeed(), 0);
  Run(20);
  EXPECT_EQ(p->transform().position().x, x);
  EXPECT_FALSE(p->ended());
}

TEST_F(ProjectileFixture, AWallEndsTheFlightWithOneEffectAndExpiryWinsOverAHitInTheSameFrame) {
  Wall(3);
  Morvet::Projectile* p = Launch(20, 0, 1, 0);
  Run(10);
  EXPECT_TRUE(p->ended());
  EXPECT_EQ(Effects(), 1);
  EXPECT_LT(p->transform().position().x, 3.5f);
  // Expiring in the frame it reaches the wall: only the expiry effect.
  shown.clear();
  Run(5);  // the first shot goes back to its pool
  Morvet::Projectile* q = Launch(20, 0, 1, 0.1f);
  EXPECT_EQ(q, p);  // reused
  Run(10);
  EXPECT_TRUE(q->ended());
  EXPECT_EQ(Effects(), 1);
}

TEST_F(ProjectileFixture, AReusedProjectileGetsItsWholeLifetimeAgain) {
  auto flight = [&] {
    Morvet::Projectile* p = Launch(1, 0, 1, 0.3f);
    int frames = 0;
    while (!p->ended() && frames < 100) {
      ctx.Tick(dt);
      ++frames;
    }
    Run(3);  // back to the pool
    return frames;
  };
  const int first = flight();
  EXPECT_EQ(flight(), first);
  EXPECT_NEAR(first * dt, 0.3f, 2 * dt);
}

}  // namespace
