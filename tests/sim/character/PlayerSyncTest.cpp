// The state record and the remote-copy smoothing on a bare character: the
// record layout, the replay of a packet's movement over the last interval,
// equal send times, malformed records, the capped physics follow and the aim
// follow.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "net/StreamFrame.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"

using namespace platform;
using Morvet::MovementController;
using Morvet::PlayerController;

namespace {

struct PlayerSyncTest : ::testing::Test {
  Context ctx{ContextOptions{"sync", 1, std::make_shared<VirtualClock>()}};
  PlayerController* pc = nullptr;
  MovementController* mc = nullptr;

  PlayerSyncTest() {
    GameObject* o = ctx.world().CreateObject("Character");
    o->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    o->AddComponent<BoxCollider2D>(Vec2{0.7f, 1.3f});
    mc = o->AddComponent<MovementController>();
    pc = o->AddComponent<PlayerController>();
    pc->movementController = mc;
    pc->health = 100;  // no character data here: keep it alive
    ctx.Tick(0.02f);
  }

  static net::Bytes Record(Vec2 body, Vec2 aim, bool walking, bool falling, float input) {
    net::StreamWriter w;
    w.Write(net::Vec2{body.x, body.y});
    w.Write(net::Vec2{aim.x, aim.y});
    w.Write(walking);
    w.Write(falling);
    w.Write(input);
    return w.Data();
  }
  void Receive(const net::Bytes& bytes, double sentTime) {
    net::StreamReader r(bytes);
    pc->OnStreamRead(r, sentTime);
  }
};

TEST_F(PlayerSyncTest, TheRecordIsPositionAimFlagsAndInput) {
  mc->SetPosition({1, 2});
  pc->mousePos = {3, 4, 9};
  pc->moving = true;
  pc->isFalling = false;
  pc->xInput = -0.5f;
  net::StreamWriter w;
  pc->OnStreamWrite(w);
  EXPECT_EQ(w.Data(), Record({1, 2}, {3, 4}, true, false, -0.5f)) << "z of the aim point is not sent";
}

TEST_F(PlayerSyncTest, ACopyReplaysEachPacketOverTheLastIntervalThenHolds) {
  mc->SetPosition({0, 0});
  Receive(Record({1, 0}, {5, 5}, true, true, 1), 100.0);
  pc->InterpolateRemote(0.1f);
  EXPECT_LT(pc->networkPos.x, 0.01f) << "the first packet's interval is the whole clock";
  mc->SetPosition({0, 0});
  Receive(Record({2, 0}, {5, 5}, true, true, 1), 100.25);
  EXPECT_EQ(pc->positionAtLastPacket, Vec2(0, 0));
  EXPECT_EQ(pc->nMousePos, Vec3(5, 5, 0));
  EXPECT_TRUE(pc->moving);
  EXPECT_EQ(pc->xInput, 1);
  pc->InterpolateRemote(0.125f);
  EXPECT_NEAR(pc->networkPos.x, 1, 1e-4);  // half of the 0.25 s interval
  pc->InterpolateRemote(0.5f);
  EXPECT_NEAR(pc->networkPos.x, 2, 1e-5) << "no extrapolation past the packet";
  // A packet with the same send time as the one before takes its position at once.
  Receive(Record({3, 0}, {5, 5}, false, false, 0), 100.25);
  pc->InterpolateRemote(0.01f);
  EXPECT_NEAR(pc->networkPos.x, 3, 1e-5);
}

TEST_F(PlayerSyncTest, MalformedRecordsChangeNothing) {
  Receive(Record({2, 0}, {5, 5}, true, true, 1), 10);
  net::Bytes truncated = Record({9, 9}, {9, 9}, false, false, 0);
  truncated.resize(truncated.size() - 2);
  Receive(truncated, 11);
  net::Bytes nan = Record({std::numeric_limits<float>::quiet_NaN(), 0}, {9, 9}, false, false, 0);
  Receive(nan, 12);
  EXPECT_EQ(pc->latestPos, Vec2(2, 0));
  EXPECT_EQ(pc->nMousePos, Vec3(5, 5, 0));
  EXPECT_EQ(pc->currentPacketTime, 10);
}

TEST_F(PlayerSyncTest, TheBodyFollowsAtMostFourteenUnitsPerSecondAndTheAimEases) {
  mc->SetPosition({0, 0});
  pc->networkPos = {10, 0};
  pc->FollowNetworkPosition(0.02f);
  EXPECT_NEAR(mc->position().x, 0.28f, 1e-5);
  pc->networkPos = {0.3f, 0};
  pc->FollowNetworkPosition(0.02f);
  EXPECT_FLOAT_EQ(mc->position().x, 0.3f);

  pc->mousePos = {0, 0, 0};
  pc->nMousePos = {6, 0, 0};
  pc->InterpolateRemote(1.0f / 60);  // closes 25/60 of the gap
  EXPECT_NEAR(pc->mousePos.x, 6 * 25.0f / 60, 1e-4);
  pc->InterpolateRemote(0.05f);  // a slow frame snaps, never overshoots
  EXPECT_FLOAT_EQ(pc->mousePos.x, 6);
}

}  // namespace
