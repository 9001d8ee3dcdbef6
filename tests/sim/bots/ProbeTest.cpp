// The bot brain's terrain probes against a small level:
//   ground A x -10..0, a gap 0..3, ground B x 3..13 (tops at y 0),
//   a step x -6..-4 up to y 2, a wall x 9..10 up to y 5.
#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/physics/BoxCollider2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/PlayerController.h"

using namespace platform;
using Morvet::AIController;

namespace {

struct ProbeTest : ::testing::Test {
  Context ctx{ContextOptions{"probe", 1, std::make_shared<VirtualClock>()}};
  AIController* ai = nullptr;

  void Box(const char* name, Vec2 center, Vec2 size) {
    GameObject* o = ctx.world().CreateObject(name);
    o->transform().localPosition = {center.x, center.y, 0};
    o->AddComponent<BoxCollider2D>(size);
  }
  void SetUp() override {
    Box("groundA", {-5, -0.5f}, {10, 1});
    Box("groundB", {8, -0.5f}, {10, 1});
    Box("step", {-5, 1}, {2, 2});
    Box("wall", {9.5f, 2.5f}, {1, 5});
    GameObject* bot = ctx.world().CreateObject("bot");
    bot->tag = "Player";
    auto* body = bot->AddComponent<BoxCollider2D>(Vec2{0.7f, 1.3f});
    body->SetOffset({0, 0.65f});
    // Alive (it has no character data that would give it health).
    bot->AddComponent<Morvet::PlayerController>()->health = 100;
    ai = bot->AddComponent<AIController>();
    ai->colliderHeightChecker = {0, 1.8f};
    ctx.Tick(0.02f);
    ai->GetPlayerColliderHeight();
  }
  // Standing characters rest a skin's width above the ground, as the physics puts them.
  void At(float x, float y) { ai->transform().SetPosition({x, y + 0.015f, 0}); }
};

TEST_F(ProbeTest, MeasuresItsOwnBodyHeight) { EXPECT_NEAR(ai->colliderHeight(), 1.3f, 0.02f); }

TEST_F(ProbeTest, GroundGapAndWallAhead) {
  struct Case {
    const char* what;
    Vec2 at;
    int side;
    bool ground, gap, wall;
    float facing = 1;  // the way the character looks (its mirrored scale)
  } cases[] = {
      {"on ground A facing the gap, edge still ahead", {-1, 0}, 1, true, true, false},
      {"at the lip of the gap", {-0.3f, 0}, 1, false, true, false},
      {"at the lip, looking back", {-0.3f, 0}, -1, true, true, false},
      {"on ground B before the wall", {8.3f, 0}, 1, true, true, true},
      {"on ground B, open field", {5, 0}, 1, true, true, false},
      // The sides are the world's, whichever way the character looks.
      {"before the wall, looking away from it", {8.3f, 0}, 1, true, true, true, -1},
      {"before the wall, the open side, looking away", {8.3f, 0}, -1, true, true, false, -1},
      {"before the wall, the open side, looking at the wall", {8.3f, 0}, -1, true, true, false, 1},
  };
  for (const auto& c : cases) {
    ai->transform().localScale.x = c.facing;
    At(c.at.x, c.at.y);
    EXPECT_EQ(ai->SideHasGround(c.side), c.ground) << c.what;
    EXPECT_EQ(ai->SideHasGap(c.side), c.gap) << c.what;
    EXPECT_EQ(ai->SideHasWall(c.side), c.wall) << c.what;
  }
  // A gap wider than the bot jumps is no gap to jump.
  ai->maxJumpDistance = 1;
  At(-0.3f, 0);
  EXPECT_FALSE(ai->SideHasGap(1));
}

TEST_F(ProbeTest, PlatformsToJumpOnto) {
  At(-3.5f, 0);
  EXPECT_TRUE(ai->CanJumpUpOntoAPlatform(-1));  // the 2-unit step
  ASSERT_TRUE(ai->lastFoundPlatformHeight().has_value());
  EXPECT_NEAR(*ai->lastFoundPlatformHeight(), 2.0f, 0.02f);
  EXPECT_FALSE(ai->CanJumpUpOntoAPlatform(1));  // nothing to climb that way
  At(8.3f, 0);
  EXPECT_FALSE(ai->CanJumpUpOntoAPlatform(1));  // the wall is too high
  // A ceiling too low over the step forbids it.
  Box("ceiling", {-3.5f, 3.0f}, {4, 0.4f});
  ctx.Tick(0.02f);
  At(-3.5f, 0);
  EXPECT_FALSE(ai->CanJumpUpOntoAPlatform(-1));
}

TEST_F(ProbeTest, LandingSpotsAndGroundBelow) {
  At(1.5f, 2);  // in the air over the gap
  EXPECT_TRUE(ai->CanLandSide(1));
  EXPECT_TRUE(ai->CanLandSide(-1));
  EXPECT_FALSE(ai->HasGroundBelow());
  At(8.0f, 3);  // the diagonal meets the wall's face first: too steep
  EXPECT_FALSE(ai->CanLandSide(1));
  At(-2, 2);
  EXPECT_TRUE(ai->HasGroundBelow());
  EXPECT_FALSE(ai->CheckCeiling(3).has_value());
}

}  // namespace
