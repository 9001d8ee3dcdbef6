// Rigid bodies: falling and resting, mass, forces, teleports, removal and
// re-creation, colliders that move between bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "Level.h"
#include "platform/core/Log.h"
#include "platform/physics/EdgeCollider2D.h"

using namespace platform;

namespace {

// Drops and pushes bodies in a small ready-made level, then compares where they end up with values
// worked out by hand. The tests rely on its layout: the ground's top is at 0, a platform's top is
// at 3 around x = 0, and nothing lies below x = -7. Run takes a number of fixed steps, 50 to the
// second, and afterwards both the body and its transform can be read. Most changes are made
// between runs, and some tests read the result without a step to show that it applies at once.
struct BodyTest : ::testing::Test {
  physics_test::Level level;
};

TEST_F(BodyTest, BodyFallsOntoThePlatformAndRestsThere) {
  Rigidbody2D* ball = level.Ball("Ball", {0, 6}, 0.25f);
  level.Run(150);  // three seconds
  // Platform top 3 plus radius 0.25 puts the resting centre at 3.25; the transform must have
  // followed the body.
  EXPECT_NEAR(ball->position().y, 3.25f, 0.02f);
  EXPECT_NEAR(ball->transform().position().y, 3.25f, 0.02f);
  EXPECT_NEAR(ball->position().x, 0, 1e-3);
  EXPECT_LT(ball->velocity().Length(), 0.05f);
  float settled = ball->position().y;
  // Another second at rest must not creep or jitter the ball away from its place.
  level.Run(50);
  EXPECT_NEAR(ball->position().y, settled, 1e-3);
}

TEST_F(BodyTest, BodyOverTheGapFallsThrough) {
  Rigidbody2D* ball = level.Ball("Ball", {-7, 2}, 0.25f);
  level.Run(50);
  EXPECT_LT(ball->position().y, -5);
  // Free fall under the default gravity for one second.
  EXPECT_NEAR(ball->velocity().y, PhysicsWorld::kDefaultGravity.y, 0.5f);
}

TEST_F(BodyTest, MassIsExplicitUnlessAutomaticAndScalesImpulses) {
  GameObject* o = level.world.CreateObject("Crate");
  // No step is run in this test, so gravity never enters the figures.
  o->transform().localPosition = {0, 20};
  auto* rb = o->AddComponent<Rigidbody2D>();
  auto* box = o->AddComponent<BoxCollider2D>(Vec2{1, 1});
  EXPECT_FLOAT_EQ(rb->mass(), 1);
  rb->SetMass(2);
  // An impulse changes velocity at once by impulse / mass: 10 / 2 = 5.
  rb->AddForce({0, 10}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().y, 5, 1e-4);

  box->SetDensity(3);
  EXPECT_FLOAT_EQ(rb->mass(), 2);  // density only counts with automatic mass
  rb->SetUseAutoMass(true);
  // Density 3 over a 1 x 1 box gives a mass of 3.
  EXPECT_NEAR(rb->mass(), 3, 1e-3);
  // Setting a mass by hand also switches automatic mass off again.
  rb->SetMass(1000);
  EXPECT_FALSE(rb->useAutoMass());
  EXPECT_FLOAT_EQ(rb->mass(), 1000);
  rb->SetMass(-1);  // refused
  EXPECT_FLOAT_EQ(rb->mass(), 1000);
}

TEST_F(BodyTest, GravityScaleForcesAndKinematicBodies) {
  Rigidbody2D* floating = level.Ball("Floating", {-3, 8});
  floating->SetGravityScale(0);
  Rigidbody2D* pushed = level.Ball("Pushed", {3, 8});
  pushed->SetGravityScale(0);
  GameObject* k = level.world.CreateObject("Lift");
  k->transform().localPosition = {8, 8};
  // A kinematic body ignores gravity and moves by its own velocity: 1 unit per second for 50 steps
  // takes it from 8 to 9.
  auto* lift = k->AddComponent<Rigidbody2D>(BodyType::Kinematic);
  k->AddComponent<BoxCollider2D>();
  lift->SetVelocity({0, 1});
  for (int i = 0; i < 50; ++i) {
    // A force lasts for one step, so it has to be added again before each one.
    pushed->AddForce({2, 0});  // one unit of mass: 2 units/s² for one second
    level.Run(1);
  }
  EXPECT_NEAR(floating->position().y, 8, 1e-4);
  EXPECT_NEAR(pushed->velocity().x, 2, 1e-3);
  EXPECT_NEAR(lift->position().y, 9, 1e-3);
  EXPECT_NEAR(lift->transform().position().y, 9, 1e-3);
}

TEST_F(BodyTest, MovingTheTransformOrThePositionTeleports) {
  Rigidbody2D* ball = level.Ball("Ball", {0, 3.25f});
  level.Run(10);
  // A transform written from outside is taken over by the body at the next step. The target height
  // of 0.25 is the resting height on the ground, so the ball does not fall away from it.
  ball->transform().SetPosition({8, 0.25f, 2});
  level.Run(1);
  EXPECT_NEAR(ball->position().x, 8, 1e-3);
  EXPECT_FLOAT_EQ(ball->transform().position().z, 2);  // depth is kept

  // SetPosition needs no step: the body, the transform and the overlap query must agree straight
  // away.
  ball->SetPosition({-9, 5});
  EXPECT_EQ(ball->position(), (Vec2{-9, 5}));
  EXPECT_EQ(ball->transform().position().xy(), (Vec2{-9, 5}));
  EXPECT_EQ(level.physics.OverlapPoint({-9, 5}), ball->GetComponent<Collider>());
}

TEST_F(BodyTest, NonFiniteTransformIsRefusedAndTheBodyKeepsItsPlace) {
  // Keeps the refusals expected below out of the test output; the previous sink is put back at the
  // end.
  LogSink previous = log::SetSink([](LogLevel, std::string_view) {});
  Rigidbody2D* ball = level.Ball("Ball", {8, 2});
  level.Run(1);
  Vec2 before = ball->position();
  // NaN in one coordinate is enough to refuse the transform, and the step writes the body's finite
  // place back over it.
  ball->transform().localPosition = {std::nanf(""), 1};
  level.Run(1);
  EXPECT_TRUE(std::isfinite(ball->transform().position().x));
  // Only x is compared, since the ball is free to fall in y.
  EXPECT_NEAR(ball->position().x, before.x, 1e-4);
  // The body's own setters must refuse such values as well, not just the path through the
  // transform.
  ball->SetPosition({std::nanf(""), 0});
  ball->SetVelocity({0, std::nanf("")});
  level.Run(1);
  log::SetSink(previous);
  EXPECT_TRUE(std::isfinite(ball->position().x) && std::isfinite(ball->velocity().y));
}

TEST_F(BodyTest, DisablingTheBodyLeavesItsCollidersStaticAndEnablingRestoresIt) {
  Rigidbody2D* ball = level.Ball("Ball", {0, 8});
  auto* circle = ball->GetComponent<CircleCollider2D>();
  int bodies = level.physics.bodyCount();
  level.Run(5);
  ball->SetEnabled(false);
  // Without its body the collider keeps its shapes but has no Rigidbody2D, so it stops falling and
  // stays where it was.
  EXPECT_FALSE(ball->hasBody());
  EXPECT_TRUE(circle->hasShapes());
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  EXPECT_EQ(level.physics.bodyCount(), bodies);  // the implicit static body replaced it
  float y = ball->transform().position().y;
  level.Run(20);
  EXPECT_FLOAT_EQ(ball->transform().position().y, y);

  ball->SetEnabled(true);
  EXPECT_EQ(circle->attachedRigidbody(), ball);
  // The ball was falling when it was disabled, so a zero velocity shows that the old speed is not
  // carried over.
  EXPECT_EQ(ball->velocity(), (Vec2{}));  // a new body starts at rest
  level.Run(20);
  EXPECT_LT(ball->transform().position().y, y);

  // Destroys the component, not its object. After one step the collider is static again, just as
  // when the body was disabled.
  level.world.Destroy(ball);
  level.Run(1);
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  EXPECT_TRUE(circle->hasShapes());
}

TEST_F(BodyTest, ColliderAddedBeforeTheBodyMovesOntoIt) {
  GameObject* o = level.world.CreateObject("Late");
  o->transform().localPosition = {0, 8};
  auto* box = o->AddComponent<BoxCollider2D>();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  auto* rb = o->AddComponent<Rigidbody2D>();
  // The collider already had shapes as a static one; adding the body takes it over at once,
  // without a step.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(rb->attachedColliders().size(), 1u);
  level.Run(150);
  // Platform top 3 plus half the height of the default box: 3.5.
  EXPECT_NEAR(rb->position().y, 3.5f, 0.02f);
}

TEST_F(BodyTest, ChildCollidersRideTheParentBodyAtTheirOffset) {
  GameObject* parent = level.world.CreateObject("Character");
  parent->transform().localPosition = {0, 8};
  auto* rb = parent->AddComponent<Rigidbody2D>();
  // The box hangs off to one side, so on landing it would tip a body that is free to turn and
  // spoil the simple offsets checked below.
  rb->SetFixedRotation(true);
  GameObject* child = level.world.CreateObject("Hitbox", &parent->transform());
  child->transform().localPosition = {1, 0.5f};
  auto* box = child->AddComponent<BoxCollider2D>(Vec2{1, 1});
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_NEAR(box->bounds().center().x, 1, 1e-3);
  EXPECT_NEAR(box->bounds().center().y, 8.5f, 1e-3);

  level.Run(150);  // the child's box lands on the platform (top 3)
  // The box centre is 0.5 above the body and the box reaches 0.5 below its centre, so its bottom
  // is level with the body: both rest at 3.
  EXPECT_NEAR(rb->position().y, 3, 0.02f);
  EXPECT_NEAR(box->bounds().min.y, 3, 0.03f);
  EXPECT_NEAR(child->transform().position().y, 3.5f, 0.02f);

  // Moving the child relative to its body moves the shape with it.
  child->transform().localPosition = {-1, 2};
  level.Run(1);
  EXPECT_NEAR(box->bounds().center().x, -1, 0.02f);

  // Taken off the body, the collider stays where it is as a static one.
  child->transform().SetParent(nullptr);
  // Leaving the parent is noticed at the next step. The collider then goes static at its world
  // position, so x stays at -1.
  level.Run(1);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_TRUE(rb->attachedColliders().empty());
  EXPECT_NEAR(box->bounds().center().x, -1, 0.02f);
}

TEST_F(BodyTest, SleepWakeAndSimulation) {
  Rigidbody2D* ball = level.Ball("Ball", {8, 5});
  // Put to sleep in mid-air, the body hangs there, since gravity does not act on it until it
  // wakes.
  ball->Sleep();
  EXPECT_TRUE(ball->IsSleeping());
  level.Run(10);
  EXPECT_FLOAT_EQ(ball->position().y, 5);
  ball->WakeUp();
  EXPECT_FALSE(ball->IsSleeping());
  level.Run(10);
  EXPECT_LT(ball->position().y, 5);

  // Switching simulation off freezes the body and also hides its colliders from queries; the body
  // itself is kept and falls on when it is switched back.
  ball->SetSimulated(false);
  float y = ball->position().y;
  level.Run(10);
  EXPECT_FLOAT_EQ(ball->position().y, y);
  EXPECT_EQ(level.physics.OverlapPoint({8, y}), nullptr);
  ball->SetSimulated(true);
  level.Run(100);
  EXPECT_NEAR(ball->position().y, 0.25f, 0.02f);
}

TEST_F(BodyTest, RestsOnAnOpenEdgeUnlessItsFilterExcludesIt) {
  GameObject* ledge = level.world.CreateObject("Ledge");
  ledge->transform().localPosition = {0, 10};
  ledge->layer = 2;
  ledge->AddComponent<EdgeCollider2D>(std::vector<Vec2>{{-3, 0}, {0, 0}, {3, 0}});
  struct Case {
    float x;
    // ~(1u << 2) is the full mask without bit 2, the ledge's layer, so that ball alone drops
    // through.
    std::uint32_t collidesWith;
    bool rests;
  } cases[] = {{-1, kAllLayers, true}, {1, ~(1u << 2), false}};
  std::vector<Rigidbody2D*> balls;
  for (const Case& c : cases) {
    balls.push_back(level.Ball("Ball", {c.x, 12}));
    balls.back()->GetComponent<Collider>()->SetCollidesWith(c.collidesWith);
  }
  level.Run(100);
  // Resting means 10 + 0.25 = 10.25. After two seconds the other ball is far below, so the tight
  // tolerance cannot mistake one for the other.
  for (std::size_t i = 0; i < balls.size(); ++i)
    EXPECT_EQ(std::fabs(balls[i]->position().y - 10.25f) < 0.02f, cases[i].rests) << i;
}

TEST_F(BodyTest, TriggerOnABodyDoesNotStandOnTheGround) {
  Rigidbody2D* ball = level.Ball("Ghost", {8, 1});
  ball->GetComponent<Collider>()->SetTrigger(true);
  // From y = 1 the ball passes the ground's top at 0 and goes on falling, because a trigger
  // reports overlaps but gets no support.
  level.Run(50);
  EXPECT_LT(ball->position().y, -5);
}

}  // namespace
