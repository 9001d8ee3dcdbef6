// Trigger and collision contacts delivered to the components of both sides,
// including objects disabled or destroyed while they touch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Level.h"

using namespace platform;

namespace {

// Journal of the contacts one object hears: "enter:Other", "stay:Other", ...
class ContactLog : public Component {
 public:
  void OnTriggerEnter(Collider& other) override { Add("enter", other); }
  void OnTriggerStay(Collider& other) override { Add("stay", other); }
  void OnTriggerExit(Collider& other) override { Add("exit", other); }
  // The line and the copy of the collision are stored before the hook runs, because the hook may
  // destroy this object or the other one. The copies let a test look at contact details after the
  // step is over.
  void OnCollisionEnter(const Collision& c) override {
    Add("hit", *c.collider);
    collisions.push_back(c);
    if (onCollision) onCollision(c);
  }
  // Entries must match in full, so the tests depend on the exact "what:Name" spelling.
  int Count(const std::string& entry) const { return static_cast<int>(std::count(lines.begin(), lines.end(), entry)); }

  std::vector<std::string> lines;
  std::vector<Collision> collisions;
  // Optional action run inside the contact callback, for tests that change the world from there.
  std::function<void(const Collision&)> onCollision;

 private:
  void Add(const char* what, Collider& other) { lines.push_back(std::string(what) + ":" + other.gameObject().name); }
};

// Provides a level with a trigger zone that logs what touches it. The logs are attached before the
// first step, so that the first enter is heard.
struct ContactTest : ::testing::Test {
  physics_test::Level level;

  // A trigger zone above the ground, right of the platform.
  BoxCollider2D* zone = nullptr;
  ContactLog* zoneLog = nullptr;

  void SetUp() override {
    zone = level.StaticBox("Zone", {3.5f, 1}, {1, 1});
    zone->SetTrigger(true);
    zone->gameObject().tag = "JumpPad";
    zoneLog = zone->gameObject().AddComponent<ContactLog>();
  }

  // A weightless ball placed inside the zone.
  Rigidbody2D* BallInZone(ContactLog** log) {
    Rigidbody2D* ball = level.Ball("Ball", {3.5f, 1});
    // Without this the ball would fall out of the zone and add an exit that the tests did not ask
    // for.
    ball->SetGravityScale(0);
    *log = ball->gameObject().AddComponent<ContactLog>();
    return ball;
  }
};

TEST_F(ContactTest, TriggerEnterStayEveryStepThenExit) {
  ContactLog* ballLog = nullptr;
  Rigidbody2D* ball = BallInZone(&ballLog);
  level.Run(3);
  EXPECT_EQ(zoneLog->Count("enter:Ball"), 1);
  // Stay is sent in the same step as enter, so three steps give one enter and three stays.
  EXPECT_EQ(zoneLog->Count("stay:Ball"), 3);
  EXPECT_EQ(ballLog->Count("enter:Zone"), 1);
  EXPECT_EQ(ballLog->Count("stay:Zone"), 3);

  ball->Sleep();  // a sleeping body inside a sensor still stays
  level.Run(2);
  // 3 stays from before plus 2 while asleep make 5.
  EXPECT_EQ(zoneLog->Count("stay:Ball"), 5);

  // Teleporting out counts as leaving: one exit per side, and the stay count remains at 5.
  ball->SetPosition({-4, 1});
  level.Run(2);
  EXPECT_EQ(zoneLog->Count("exit:Ball"), 1);
  EXPECT_EQ(ballLog->Count("exit:Zone"), 1);
  EXPECT_EQ(zoneLog->Count("stay:Ball"), 5);
  EXPECT_EQ(zoneLog->Count("enter:Ball"), 1);
}

TEST_F(ContactTest, ExitReachesTheOtherSideWhenOneSideGoes) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody2D&, BoxCollider2D&)> leave;
    // An object that is destroyed or switched off as a whole hears no exit itself. If just its
    // collider is disabled, its other components are still live and do hear it.
    bool ballHearsExit;
  } cases[] = {
      {"destroy ball", [](Rigidbody2D& b, BoxCollider2D&) { b.world().Destroy(&b.gameObject()); }, false},
      {"disable ball collider",
       [](Rigidbody2D& b, BoxCollider2D&) { b.GetComponent<CircleCollider2D>()->SetEnabled(false); }, true},
      {"deactivate ball", [](Rigidbody2D& b, BoxCollider2D&) { b.gameObject().SetActive(false); }, false},
      {"destroy zone", [](Rigidbody2D&, BoxCollider2D& z) { z.world().Destroy(&z.gameObject()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new level per case, since some cases destroy the zone or the ball.
    physics_test::Level fresh;
    BoxCollider2D* z = fresh.StaticBox("Zone", {3.5f, 1}, {1, 1});
    z->SetTrigger(true);
    auto* zLog = z->gameObject().AddComponent<ContactLog>();
    Rigidbody2D* ball = fresh.Ball("Ball", {3.5f, 1});
    ball->SetGravityScale(0);
    auto* bLog = ball->gameObject().AddComponent<ContactLog>();
    fresh.Run(2);
    ASSERT_EQ(zLog->Count("enter:Ball"), 1);
    ASSERT_EQ(bLog->Count("enter:Zone"), 1);

    c.leave(*ball, *z);
    // Both flags are read before the next step, while the pointers can still be asked; afterwards
    // they decide which logs may be read at all.
    bool zoneGone = z->IsDestroyed();
    bool ballDestroyed = ball->IsDestroyed();
    // The change is made between steps, so these counts are the final ones: not one more stay may
    // follow the exit.
    int zoneStays = zLog->Count("stay:Ball"), ballStays = bLog->Count("stay:Zone");
    fresh.Run(3);
    if (!zoneGone) {
      EXPECT_EQ(zLog->Count("exit:Ball"), 1);
      EXPECT_EQ(zLog->Count("stay:Ball"), zoneStays);
    }
    if (ballDestroyed) continue;  // its log went with it
    EXPECT_EQ(bLog->Count("exit:Zone"), c.ballHearsExit ? 1 : 0);
    EXPECT_EQ(bLog->Count("stay:Zone"), ballStays);
    EXPECT_EQ(bLog->Count("enter:Zone"), 1);
  }
}

TEST_F(ContactTest, ReshapingAColliderKeepsItsContactsWithoutNewEnters) {
  ContactLog* ballLog = nullptr;
  Rigidbody2D* ball = BallInZone(&ballLog);
  auto* circle = ball->GetComponent<CircleCollider2D>();
  level.Run(2);
  // A mirrored scale, a new radius and a new offset each change the shape in place while the ball
  // still overlaps the zone. The contact must carry over, giving 2 + 1 + 2 = 5 stays with a single
  // enter.
  ball->transform().localScale = {-1, 1, 1};  // facing the other way
  level.Run(1);
  circle->SetRadius(0.4f);
  circle->SetOffset({0.1f, 0});
  level.Run(2);
  EXPECT_EQ(zoneLog->Count("enter:Ball"), 1);
  EXPECT_EQ(zoneLog->Count("exit:Ball"), 0);
  EXPECT_EQ(zoneLog->Count("stay:Ball"), 5);
  EXPECT_EQ(ballLog->Count("enter:Zone"), 1);

  // The circle's centre moves to about x = 6.5 while the body stays inside the zone, so it is the
  // shape and not the body that decides.
  circle->SetOffset({3, 0});  // the new shape no longer reaches the zone
  level.Run(1);
  EXPECT_EQ(zoneLog->Count("exit:Ball"), 1);
  EXPECT_EQ(ballLog->Count("exit:Zone"), 1);
  // Coming back after a real exit is a new contact, hence the second enter.
  circle->SetOffset({0, 0});
  level.Run(1);
  EXPECT_EQ(zoneLog->Count("enter:Ball"), 2);
}

TEST_F(ContactTest, CollisionEnterReachesBothSidesOnceWithNormalsFacingEachSide) {
  auto* groundLog = level.ground->gameObject().AddComponent<ContactLog>();
  Rigidbody2D* ball = level.Ball("Ball", {8, 2});
  auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
  level.Run(100);

  // These have to be ASSERTs: collisions[0] below would read an empty vector if no hit was logged.
  ASSERT_EQ(ballLog->Count("hit:Ground"), 1);
  ASSERT_EQ(groundLog->Count("hit:Ball"), 1);
  const Collision& onBall = ballLog->collisions[0];
  // Each side gets the collision from its own point of view: otherCollider is the listener's own
  // collider, and collider is the one it met. The ground has no Rigidbody2D, so rigidbody is null
  // for the ball, while the ground is given the ball's.
  EXPECT_EQ(onBall.otherCollider, ball->GetComponent<Collider>());
  EXPECT_EQ(onBall.rigidbody, nullptr);
  EXPECT_NEAR(onBall.normal.y, 1, 1e-3);    // from the ground up into the ball
  EXPECT_GT(onBall.relativeVelocity.y, 1);  // the ground comes up at the falling ball
  ASSERT_FALSE(onBall.points.empty());
  EXPECT_NEAR(onBall.points[0].y, 0, 0.05f);
  const Collision& onGround = groundLog->collisions[0];
  EXPECT_EQ(onGround.rigidbody, ball);
  EXPECT_NEAR(onGround.normal.y, -1, 1e-3);
  // Both sides describe the same impact with opposite signs. For the ball it is the ground's 0
  // minus its own downward speed, which is positive.
  EXPECT_NEAR(onGround.relativeVelocity.y, -onBall.relativeVelocity.y, 1e-4);
}

TEST_F(ContactTest, DestroyingOrRemovingInsideAContactCallbackIsSafe) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody2D&, const Collision&)> act;
  } cases[] = {
      {"destroy self", [](Rigidbody2D& b, const Collision&) { b.world().Destroy(&b.gameObject()); }},
      {"destroy other", [](Rigidbody2D& b, const Collision& c) { b.world().Destroy(&c.gameObject()); }},
      {"disable own body", [](Rigidbody2D& b, const Collision&) { b.SetEnabled(false); }},
      {"spawn a body",
       [](Rigidbody2D& b, const Collision&) {
         // Creates a body while the step is still handing out contacts. It appears above the
         // platform, well away from the ball at x = 8, so it cannot add a hit to the counts.
         GameObject* o = b.world().CreateObject("Spawned");
         o->transform().localPosition = {0, 5};
         o->AddComponent<Rigidbody2D>();
         o->AddComponent<CircleCollider2D>(0.25f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    physics_test::Level fresh;
    auto* groundLog = fresh.ground->gameObject().AddComponent<ContactLog>();
    Rigidbody2D* ball = fresh.Ball("Ball", {8, 1});
    auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
    int calls = 0;
    ballLog->onCollision = [&](const Collision& hit) {
      // Acts on the first hit only, yet counts them all, so a repeated enter would still fail the
      // check for exactly one call.
      if (calls++ == 0) c.act(*ball, hit);
    };
    // In "destroy other" the ground goes away together with its log, so the log is read only if
    // this Ref still holds.
    Ref<Component> groundAlive(groundLog);
    fresh.Run(60);
    EXPECT_EQ(calls, 1);
    if (groundAlive) {
      EXPECT_EQ(groundLog->Count("hit:Ball"), 1);
    }
  }
}

TEST_F(ContactTest, ChildColliderContactsReachTheParentBodyObjectToo) {
  GameObject* player = level.world.CreateObject("Player");
  player->transform().localPosition = {3.5f, 1};
  // The body sits on the parent and the only collider on the child, so the parent can hear
  // contacts solely through its body.
  auto* body = player->AddComponent<Rigidbody2D>();
  body->SetGravityScale(0);
  auto* playerLog = player->AddComponent<ContactLog>();
  GameObject* feet = level.world.CreateObject("Feet", &player->transform());
  feet->tag = "Player";
  feet->AddComponent<CircleCollider2D>(0.2f);
  auto* feetLog = feet->AddComponent<ContactLog>();
  level.Run(1);
  EXPECT_EQ(playerLog->Count("enter:Zone"), 1);
  EXPECT_EQ(feetLog->Count("enter:Zone"), 1);
  EXPECT_EQ(zoneLog->Count("enter:Feet"), 1);
  // The zone is told about the collider that touched it, so it sees "Feet" once and never the
  // parent's name, although two objects heard the contact on the other side.
  EXPECT_EQ(zoneLog->Count("enter:Player"), 0);
}

}  // namespace
