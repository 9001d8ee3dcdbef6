// The geometry the referee judges hits and moves by: a shot's range and line
// of sight against the map's solid ground (a wall between, a target rewound
// to where it stood before it went behind a corner), and the bounds of an
// honest move (walking, a jump pad's launch, a fall, a teleport, a speed hack).
#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/data/CombatData.h"
#include "sim/match/HitReach.h"
#include "sim/match/MotionTrack.h"

namespace {

using Morvet::Reach;
using platform::Vec2;

// A ground object with one wall from (4, -5) to (5, 5), and a crate beside
// it that is no ground (a character's or a pickup's collider gives no cover).
class Walled : public testing::Test {
 protected:
  Walled() : scope_(ctx) {
    platform::GameObject* ground = ctx.world().CreateObject("Ground");
    platform::GameObject* wall = ctx.world().CreateObject("Wall", &ground->transform());
    wall->transform().localPosition = {4.5f, 0, 0};
    wall->AddComponent<platform::BoxCollider2D>(Vec2{1, 10});
    platform::GameObject* crate = ctx.world().CreateObject("Crate");
    crate->transform().localPosition = {-3, 0.5f, 0};
    crate->AddComponent<platform::BoxCollider2D>(Vec2{1, 3});
    solids = &ground->transform();
    ctx.Tick(0.02f);
  }
  Reach Shot(Vec2 from, float range, std::vector<Vec2> targets) {
    return Morvet::ShotReach(ctx.Get<platform::PhysicsWorld>(), solids, from, range, targets);
  }
  platform::Context ctx;
  platform::ContextScope scope_;
  const platform::Transform* solids = nullptr;
};

TEST_F(Walled, AShotNeedsItsTargetInRangeAndInSight) {
  struct Case {
    const char* what;
    Vec2 from;
    float range;
    std::vector<Vec2> targets;
    Reach expected;
  };
  const Case cases[] = {
      {"in the open, near", {0, 0}, 10, {{2, 0}}, Reach::Met},
      {"at the range's edge (the slack for the muzzle and the body)", {0, 0}, 10, {{-12.4f, 0}}, Reach::Met},
      {"past the range's edge", {0, 0}, 10, {{-13, 0}}, Reach::OutOfRange},
      {"a wall between", {0, 0}, 20, {{8, 0}}, Reach::Blocked},
      {"a crate that is no ground between", {0, 0}, 20, {{-6, 0}}, Reach::Met},
      {"over the wall's top", {0, 6}, 20, {{8, 6}}, Reach::Met},
      {"rewound: now behind the wall, a moment ago in sight", {0, 0}, 20, {{8, 0}, {3, 0}}, Reach::Met},
      {"rewound: behind the wall all along", {0, 0}, 20, {{8, 0}, {7, 1}}, Reach::Blocked},
  };
  for (const Case& c : cases) EXPECT_EQ(Shot(c.from, c.range, c.targets), c.expected) << c.what;
}

TEST(ProjectileRange, IsTheFlightOfItsLifetimeOrUnbounded) {
  Morvet::WeaponData w;
  w.projectileSpeed = 36;
  w.projectileLifetime = 1.2f;
  EXPECT_FLOAT_EQ(Morvet::ProjectileRange(w, 500), 43.2f);
  // A slowing projectile stops before its lifetime ends: 34 / 30 s of flight
  // at most, here all of its 0.45 s.
  w.projectileSpeed = 34;
  w.projectileAcceleration = -30;
  w.projectileLifetime = 0.45f;
  EXPECT_NEAR(Morvet::ProjectileRange(w, 500), 34 * 0.45 - 15 * 0.45 * 0.45, 1e-3);
  w.projectileLifetime = 5;
  EXPECT_NEAR(Morvet::ProjectileRange(w, 500), 34.0 * 34.0 / 60.0, 1e-3);
  w.projectileLifetime = 0;
  EXPECT_FLOAT_EQ(Morvet::ProjectileRange(w, 500), 500);
}

TEST(MotionTrack, HonestMovesStandAndImpossibleOnesDoNot) {
  const Morvet::MoveLimits limits{
      .run = 5.5f, .rise = 29, .fall = 45, .jitter = 0.25, .slack = 0.5f, .gravity = 29.43f};
  struct Case {
    const char* what;
    std::vector<Morvet::MotionTrack::Sample> before;
    Morvet::MotionTrack::Sample next;
    bool possible;
  };
  const Case cases[] = {
      {"walking a stream interval", {{0, {0, 0}}}, {0.05, {0.3f, 0}}, true},
      {"walking records that arrive bunched", {{0, {0, 0}}}, {0.0, {1.5f, 0}}, true},
      {"a jump pad's launch", {{0, {0, 0}}}, {0.2, {1, 5.5f}}, true},
      {"a long fall", {{0, {0, 10}}}, {0.5, {0, -10}}, true},
      {"a teleport", {{0, {0, 0}}}, {0.1, {40, 40}}, false},
      {"higher than a take-off carries, however long it stood", {{0, {0, 0}}}, {3.0, {0, 30}}, false},
      {"a speed hack of twice the walk, each step small",
       {{0, {0, 0}}, {0.5, {5.5f, 0}}, {1.0, {11, 0}}, {1.5, {16.5f, 0}}},
       {2.0, {22, 0}},
       false},
      {"walking on for two seconds", {{0, {0, 0}}, {1.0, {5.5f, 0}}}, {2.0, {11, 0}}, true},
  };
  for (const Case& c : cases) {
    Morvet::MotionTrack track;
    for (const auto& s : c.before) track.Add(s.at, s.pos);
    EXPECT_EQ(track.Reachable(c.next.at, c.next.pos, limits), c.possible) << c.what;
  }
  // A restart (a portal's exit, a correction) bounds the moves after it only.
  Morvet::MotionTrack track;
  track.Add(0, {0, 0});
  track.Restart(0.1, {40, 0});
  EXPECT_TRUE(track.Reachable(0.2, {40.4f, 0}, limits));
  EXPECT_FALSE(track.Reachable(0.2, {0, 0}, limits));
  // The rewind still sees where it was before.
  EXPECT_EQ(track.Between(0, 0.2).size(), 2u);
  EXPECT_EQ(*track.At(0.05), (Vec2{0, 0}));
}

}  // namespace
