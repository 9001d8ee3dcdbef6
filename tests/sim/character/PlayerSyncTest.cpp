// The state record and the remote-copy smoothing on bare characters: what a
// copy reads of what its owner wrote, values left out while unchanged, the
// replay of a packet's movement over the last interval, equal send times,
// malformed records, the capped physics follow and the aim follow.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <tuple>
#include <vector>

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
  PlayerController* pc = nullptr;  // the remote copy
  MovementController* mc = nullptr;
  PlayerController* owner = nullptr;  // the character that writes the records
  MovementController* ownerMc = nullptr;

  PlayerSyncTest() {
    std::tie(pc, mc) = Character("Copy");
    std::tie(owner, ownerMc) = Character("Owner");
    ctx.Tick(0.02f);
  }
  std::pair<PlayerController*, MovementController*> Character(const char* name) {
    GameObject* o = ctx.world().CreateObject(name);
    o->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    o->AddComponent<BoxCollider2D>(Vec2{0.7f, 1.3f});
    auto* m = o->AddComponent<MovementController>();
    auto* p = o->AddComponent<PlayerController>();
    p->movementController = m;
    p->health = 100;  // no character data here: keep it alive
    return {p, m};
  }

  // The owner's next record with this state.
  net::Bytes Record(Vec2 body, Vec2 aim, bool walking, bool falling, float input) {
    ownerMc->SetPosition(body);
    owner->mousePos = {aim.x, aim.y, 7};
    owner->moving = walking;
    owner->isFalling = falling;
    owner->xInput = input;
    net::StreamWriter w;
    owner->OnStreamWrite(w);
    return w.Data();
  }
  void Receive(const net::Bytes& bytes, double sentTime) {
    net::StreamReader r(bytes);
    pc->OnStreamRead(r, sentTime);
  }
};

TEST_F(PlayerSyncTest, TheCopyReadsWhatTheOwnerWroteToASixteenthOfAPixel) {
  struct Case {
    Vec2 body, aim;
    bool walking, falling;
    float input;
    std::size_t bytes;
  };
  // Positions in 1/256 unit steps (32 pixels a unit), floats outside 16 bits;
  // the input in 1/127 steps, exact at -1, 0 and 1, a float outside [-1, 1].
  const Case cases[] = {
      {{1, 2}, {3, 4}, true, false, -0.5f, 10},
      {{12.34f, 40.01f}, {-3.3f, 0.7f}, false, true, 1, 10},
      {{79.9f, -20.5f}, {127.9f, -128}, true, true, 0, 10},
      {{1000, 5}, {3, 4}, false, false, -1, 14},
      {{1, 2}, {-5000, 1e6f}, false, false, 0.3f, 14},
      {{1, 2}, {3, 4}, false, false, 2.5f, 13},
  };
  double t = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.body.x << "," << c.body.y << " aim " << c.aim.x << " input " << c.input);
    // A fresh owner sends everything in its first record.
    std::tie(owner, ownerMc) = Character("Owner");
    const net::Bytes r = Record(c.body, c.aim, c.walking, c.falling, c.input);
    EXPECT_EQ(r.size(), c.bytes);
    Receive(r, t += 0.0625);
    EXPECT_NEAR(pc->latestPos.x, c.body.x, 1.0 / 512);
    EXPECT_NEAR(pc->latestPos.y, c.body.y, 1.0 / 512);
    EXPECT_NEAR(pc->nMousePos.x, c.aim.x, 1.0 / 512);
    EXPECT_NEAR(pc->nMousePos.y, c.aim.y, 1.0 / 512);
    EXPECT_EQ(pc->nMousePos.z, 0) << "z of the aim point is not sent";
    EXPECT_EQ(pc->moving, c.walking);
    EXPECT_EQ(pc->isFalling, c.falling);
    if (c.input == -1 || c.input == 0 || c.input == 1 || c.input > 1) EXPECT_EQ(pc->xInput, c.input);
    else EXPECT_NEAR(pc->xInput, c.input, 0.5 / 127);
    EXPECT_EQ(pc->currentPacketTime, t);
  }
}

TEST_F(PlayerSyncTest, UnchangedValuesAreLeftOutAndTheCopyKeepsThem) {
  // Standing still: the first record and the two after it carry everything,
  // then only the flags, and every eighth record everything again.
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 17; ++i) {
    const net::Bytes r = Record({5, 3}, {8, 3}, false, false, 0);
    sizes.push_back(r.size());
    Receive(r, 10 + i * 0.0625);
    EXPECT_EQ(pc->latestPos, Vec2(5, 3)) << "a copy whose owner stands still does not drift";
    EXPECT_EQ(pc->nMousePos, Vec3(8, 3, 0));
    EXPECT_EQ(pc->currentPacketTime, 10 + i * 0.0625) << "every record counts as a packet";
  }
  const std::vector<std::size_t> expected{10, 10, 10, 1, 1, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 10};
  EXPECT_EQ(sizes, expected);

  // Walking to the right: the position changes in every record, the aim and
  // input once (then twice more).
  sizes.clear();
  for (int i = 0; i < 5; ++i) {
    const net::Bytes r = Record({5 + 0.25f * (i + 1), 3}, {9, 3}, true, false, 1);
    sizes.push_back(r.size());
    Receive(r, 12 + i * 0.0625);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 10, 5, 5}));
  EXPECT_EQ(pc->latestPos, Vec2(6.25f, 3));
  EXPECT_EQ(pc->nMousePos, Vec3(9, 3, 0));
  EXPECT_EQ(pc->xInput, 1);
  EXPECT_TRUE(pc->moving);
}

TEST_F(PlayerSyncTest, ACopyThatLostRecordsCatchesUpByTheNextFullOne) {
  Receive(Record({1, 1}, {2, 2}, false, false, 0), 10);
  // The owner turns its aim; all three records that carry the change are lost.
  for (int i = 1; i <= 3; ++i) Record({1, 1}, {-4, 2}, false, false, 0);
  int received = 0;
  for (int i = 4; i < 8; ++i, ++received) {
    Receive(Record({1, 1}, {-4, 2}, false, false, 0), 10 + i * 0.0625);
    EXPECT_EQ(pc->nMousePos, Vec3(2, 2, 0)) << "the copy keeps what it last read";
  }
  Receive(Record({1, 1}, {-4, 2}, false, false, 0), 10.5);
  EXPECT_EQ(pc->nMousePos, Vec3(-4, 2, 0)) << "the eighth record carries everything";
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
  // A wide position (flags: position present, wide) that is not a number.
  net::StreamWriter nan;
  nan.Write(std::uint8_t{0x24});
  nan.Write(std::numeric_limits<float>::quiet_NaN());
  nan.Write(0.0f);
  Receive(nan.Data(), 12);
  Receive({}, 13);
  EXPECT_EQ(pc->latestPos, Vec2(2, 0));
  EXPECT_EQ(pc->nMousePos, Vec3(5, 5, 0));
  EXPECT_TRUE(pc->moving);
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
