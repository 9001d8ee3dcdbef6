// The movement controller on a small level: walking, air drift, the ground
// probe's rules, jumps, slopes, a character without a body and a remote copy.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/character/MovementController.h"

using namespace platform;
using Morvet::MovementController;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// Ground: a box with its top at y = 0 from x -20 to 20.
struct MovementTest : ::testing::Test {
  Context ctx{ContextOptions{"movement", 1, std::make_shared<VirtualClock>()}};
  World& world = ctx.world();

  MovementTest() { Box("Ground", {0, -0.5f}, {40, 1}); }

  BoxCollider2D* Box(const char* name, Vec2 centre, Vec2 size, const char* tag = "Untagged", bool trigger = false) {
    GameObject* o = world.CreateObject(name);
    o->tag = tag;
    o->transform().localPosition = centre;
    auto* c = o->AddComponent<BoxCollider2D>(size);
    c->SetTrigger(trigger);
    return c;
  }

  // A character body with its feet at `feet`, as the character blueprint lays it out.
  MovementController* Character(Vec2 feet, bool mine = true) {
    GameObject* o = world.CreateObject("Character");
    o->tag = "Player";
    o->transform().localPosition = feet;
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetFixedRotation(true);
    auto* c = o->AddComponent<BoxCollider2D>(Vec2{0.7f, 1.3f});
    c->SetOffset({0, 0.65f});
    c->SetFriction(0);
    auto* mc = o->AddComponent<MovementController>();
    mc->groundCheckerRadius = 0.12f;
    mc->groundCheckerOffset = {0, -0.02f};
    mc->moveSpeed = 50;
    mc->jumpForce = 12;
    mc->isMine = mine;
    return mc;
  }

  // A slope rising one in two, from (30, 0) to (38, 4): a box 0.7 wide rests
  // on its uphill corner with its feet 0.175 above the slope under its centre.
  static constexpr float kSlopeRest = 0.35f * 0.5f;
  static float SlopeY(float x) { return (x - 30) * 0.5f; }
  void Slope() {
    GameObject* o = world.CreateObject("Roof");
    o->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{30, 0}, {38, 0}, {38, 4}});
  }

  void Run(int frames, MovementController* mc = nullptr, float input = 0) {
    for (int i = 0; i < frames; ++i) {
      if (mc) mc->InputMovement(input);
      ctx.Tick(kStep);
    }
  }
};

TEST_F(MovementTest, WalksAtATenthOfTheSpeedAndStopsAtOnceOnTheGround) {
  MovementController* mc = Character({0, 0.01f});
  Run(10);
  ASSERT_TRUE(mc->isGrounded());
  Run(25, mc, 1);
  EXPECT_NEAR(mc->velocity().x, 5, 1e-4);               // 50 / 10 units per second
  EXPECT_NEAR(mc->position().x, 5 * 25 * kStep, 1e-3);  // input of a frame drives that frame's step
  Run(1, mc, 0);
  EXPECT_NEAR(mc->velocity().x, 0, 1e-4);
  Run(25, mc, -0.5f);
  EXPECT_NEAR(mc->velocity().x, -2.5f, 1e-4);
}

TEST_F(MovementTest, InTheAirHeldInputLagsOneFrameAndReleasedInputFadesLinearly) {
  MovementController* mc = Character({0, 20});
  Run(3, mc, 1);
  ASSERT_FALSE(mc->isGrounded());
  EXPECT_NEAR(mc->movement().x, 1 - kStep, 1e-5);
  Run(25, mc, 0);  // half a second after letting go
  EXPECT_NEAR(mc->movement().x, 1 - 26 * kStep, 1e-4);
  EXPECT_NEAR(mc->velocity().x, mc->movement().x * 5, 0.11f);
  EXPECT_LT(mc->velocity().y, -10);  // falling all the while
  Run(40, mc, 0);
  EXPECT_EQ(mc->movement().x, 0);
  EXPECT_FLOAT_EQ(mc->movement().y, 0);
}

TEST_F(MovementTest, OnlyOtherSolidUntaggedOrPadCollidersGround) {
  struct Case {
    const char* tag;
    bool trigger;
    bool grounds;
    bool allowsJump;
  };
  const Case cases[] = {
      {"Untagged", false, true, true},  // plain ground
      {"Portal", false, false, true},   // a solid portal is never ground
      {"Untagged", true, false, true},  // triggers are never ground
      {"JumpPad", true, false, false},  // a pad trigger forbids jumping
      {"JumpPad", false, true, false},  // a solid pad grounds but forbids jumping
  };
  int i = 0;
  for (const Case& c : cases) {
    const float x = 100.0f + 10.0f * i++;
    Box("Ledge", {x, 9.5f}, {2, 1}, c.tag, c.trigger);
    MovementController* mc = Character({x, 10.01f});
    auto* rb = mc->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);  // keep it on the ledge even where the ledge does not hold it
    Run(2);
    EXPECT_EQ(mc->isGrounded(), c.grounds) << c.tag << (c.trigger ? " trigger" : " solid");
    EXPECT_EQ(mc->allowJump(), c.allowsJump) << c.tag << (c.trigger ? " trigger" : " solid");
  }
  // Its own collider inside the probe does not ground the character.
  MovementController* floating = Character({-300, 50});
  floating->groundCheckerOffset = {0, 0.5f};
  floating->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Run(2);
  EXPECT_FALSE(floating->isGrounded());
}

TEST_F(MovementTest, ABoxRestingOnACornerStandsThereButOneAgainstAWallDoesNot) {
  // Centre 0.25 past a ledge's edge: the ledge holds only the box's corner.
  Box("Ledge", {100, 9.5f}, {2, 1});  // x 99..101, top at 10
  MovementController* onEdge = Character({101.25f, 10.01f});
  // On another character's head, by the corner.
  Character({10, 0.01f});
  MovementController* onHead = Character({10.55f, 1.33f});
  // Pressed against a wall, in the air.
  Box("Wall", {120, 10}, {1, 20});  // left face at x 119.5
  MovementController* atWall = Character({119.14f, 8});
  atWall->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Run(30, atWall, 1);
  EXPECT_TRUE(onEdge->isGrounded());
  EXPECT_NEAR(onEdge->position().y, 10, 0.03f) << "stays on the ledge";
  EXPECT_TRUE(onHead->isGrounded());
  EXPECT_NEAR(onHead->position().y, 1.3f, 0.05f) << "stays on the head";
  EXPECT_FALSE(atWall->isGrounded());
  // Standing there, it can jump.
  onEdge->Jump();
  Run(5);
  EXPECT_GT(onEdge->position().y, 10.5f);
}

TEST_F(MovementTest, JumpReplacesTheVerticalVelocityAndRisesToTheExpectedHeight) {
  MovementController* mc = Character({0, 0.01f});
  Run(10);
  ASSERT_TRUE(mc->isGrounded());
  mc->SetVelocity({0, -3});
  mc->Jump();
  EXPECT_FLOAT_EQ(mc->velocity().y, 12);
  EXPECT_FALSE(mc->allowJump());
  float top = 0;
  for (int i = 0; i < 60; ++i) {
    Run(1);
    top = std::max(top, mc->position().y);
  }
  const float g = -PhysicsWorld::kDefaultGravity.y;
  EXPECT_NEAR(top, 12 * 12 / (2 * g), 0.15f);
  EXPECT_TRUE(mc->isGrounded());  // back down
  EXPECT_TRUE(mc->allowJump());
}

TEST_F(MovementTest, OnASlopeABodyStandsStillAndAboveItFallsUntilItTouches) {
  Slope();
  // From resting on the slope, from just above it (within the slope ray's
  // reach) and from high above, every body comes to rest touching the slope
  // and then stays put without sliding off.
  int i = 0;
  for (const float above : {0.01f, 0.1f, 0.25f, 2.0f}) {
    const float x = 32.5f + 1.5f * i++;
    MovementController* mc = Character({x, SlopeY(x) + kSlopeRest + above});
    Run(50);
    EXPECT_TRUE(mc->isGrounded()) << above;
    EXPECT_NEAR(mc->position().y, SlopeY(x) + kSlopeRest, 0.03f) << "started " << above << " above";
    const Vec2 rest = mc->position();
    Run(100);
    EXPECT_NEAR(mc->position().x, rest.x, 0.01f) << "slid, started " << above << " above";
    EXPECT_NEAR(mc->position().y, rest.y, 0.01f) << "slid, started " << above << " above";
  }
}

TEST_F(MovementTest, AtTheLowerEndOfASlopeABodyOnItsCornerStaysOn) {
  // A roof falling to the right, from (50, 4) to its eave at (58, 0), with
  // nothing beyond; the body's centre is past the eave, its corner on the roof.
  GameObject* roof = world.CreateObject("Roof");
  roof->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{50, 0}, {58, 0}, {50, 4}});
  MovementController* mc = Character({58.1f, 0.135f});
  Run(100, mc, 0);
  EXPECT_TRUE(mc->isGrounded());
  EXPECT_NEAR(mc->position().x, 58.1f, 0.05f) << "slid off the eave";
  EXPECT_NEAR(mc->position().y, 0.135f, 0.05f) << "slid off the eave";
}

// Takes its character over in its own Update, after the movement's: the way
// a bot's character passes to a new master client in the middle of a frame.
struct TakeOver : platform::Component {
  MovementController* mc = nullptr;
  void Update() override { mc->isMine = true; }
};

TEST_F(MovementTest, ACopyTakenOverOnASlopeKeepsItsOwnWeight) {
  Slope();
  MovementController* mc = Character({34, SlopeY(34) + kSlopeRest + 0.01f}, /*mine=*/false);
  auto* rb = mc->GetComponent<Rigidbody2D>();
  Run(5);
  ASSERT_FLOAT_EQ(rb->gravityScale(), 0);
  mc->gameObject().AddComponent<TakeOver>()->mc = mc;
  Run(5);           // held on the slope
  Run(20, mc, -1);  // walks down and off it
  EXPECT_FLOAT_EQ(rb->gravityScale(), 1);
  EXPECT_FLOAT_EQ(rb->mass(), 1);
  Run(50, mc, -1);
  EXPECT_LT(mc->position().y, -1) << "walked off the slope's foot and fell";
}

TEST_F(MovementTest, WithoutABodyEverythingReadsZeroAndWritesAreIgnored) {
  MovementController* mc = Character({0, 0.01f});
  Run(5);
  mc->DestroyRigidbody();
  Run(1);
  // The component removed itself; a bare one behaves the same.
  GameObject* o = world.CreateObject("Bare");
  auto* bare = o->AddComponent<MovementController>();
  bare->jumpForce = 10;
  Run(1);
  EXPECT_FALSE(bare->hasRigidbody());
  bare->SetAllowJump(true);
  bare->Jump();
  EXPECT_TRUE(bare->allowJump());
  bare->SetVelocity({3, 3});
  bare->SetPosition({3, 3});
  EXPECT_EQ(bare->velocity(), Vec2{});
  EXPECT_EQ(bare->position(), Vec2{});
  EXPECT_EQ(world.FindObjectsOfType<Rigidbody2D>().size(), 0u) << "the character's body went with it";
}

TEST_F(MovementTest, ARemoteCopyIsHeavyWeightlessAndNotDriven) {
  MovementController* mc = Character({0, 5}, /*mine=*/false);
  auto* rb = mc->GetComponent<Rigidbody2D>();
  rb->SetVelocity({2, 0});
  Run(1, mc, 1);
  EXPECT_FLOAT_EQ(rb->mass(), 1000);
  EXPECT_FLOAT_EQ(rb->gravityScale(), 0);
  rb->SetMass(1);
  rb->SetGravityScale(1);
  Run(10, mc, 1);
  EXPECT_FLOAT_EQ(rb->mass(), 1000);
  EXPECT_FLOAT_EQ(rb->gravityScale(), 0);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-4) << "the physics step leaves a copy's velocity alone";
  EXPECT_NEAR(rb->position().y, 5, 0.01f);
}

}  // namespace
