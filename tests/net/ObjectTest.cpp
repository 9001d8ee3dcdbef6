// Network objects, remote calls, state streams, the network clock and scene
// synchronisation.
#include <gtest/gtest.h>

#include <cmath>

#include "support/NetHarness.h"

namespace net {
namespace {

using test::NetHarness;
using Peer = NetHarness::Peer;

// Each test starts with ann and bob in the room "r". Ann creates it, which makes her participant 1
// and the master client, and bob joins as participant 2, so the literal numbers in the tests rely
// on that order. A test issues a request on one client, steps the harness so that messages travel
// through the server, and then reads the other client's log and object table. Requests that are
// refused locally need no step, because the return value already tells.
class ObjectTest : public ::testing::Test {
 protected:
  // The default argument lets most tests construct the fixture without options, while ClockTest
  // passes a lossy link. The options must arrive here because the harness is built before SetUp
  // connects anyone.
  explicit ObjectTest(test::HarnessOptions o = {}) : h(o) {}
  NetHarness h;
  Peer* a = nullptr;
  Peer* b = nullptr;

  void SetUp() override {
    a = &Room("ann", true);
    b = &Room("bob", false);
  }
  // The creator has to come first, since joining looks for an existing "r". `cleanup` matters only
  // together with `create`, because the room keeps the options it was made with. The wait uses
  // EXPECT, as gtest's ASSERT macros need a function returning void; a failed join is therefore
  // reported but the caller goes on.
  Peer& Room(const std::string& name, bool create, bool cleanup = true) {
    Peer& p = h.AddConnected(name);
    if (create) {
      RoomOptions o;
      o.maxPlayers = 8;
      o.cleanupOnLeave = cleanup;
      p.client->CreateRoom("r", o);
    } else {
      p.client->JoinRoom("r");
    }
    EXPECT_TRUE(h.RunUntil([&] { return p.client->InRoom(); }));
    return p;
  }
  // Creates an object owned by `p` (or by the room) and returns its id once every member knows it.
  std::uint32_t Spawn(Peer& p, bool roomObject = false, Values data = {}) {
    // The log keeps earlier creations, so the wait compares against a count taken before the
    // request. Checking only for a non-empty list would let a second Spawn on the same client
    // return at once with the wrong id.
    const std::size_t before = p.log.created.size();
    if (roomObject) p.client->CreateRoomObject("Bot", {1, 2, 0}, 90, 0, data);
    else p.client->CreateObject("Player", {1, 2, 0}, 0, 0, data);
    EXPECT_TRUE(h.RunUntil([&] { return p.log.created.size() > before; }));
    const std::uint32_t id = p.log.created.back().info.id;
    // Up to here only the creator's log has been checked; the extra steps give the other members
    // time to receive the object.
    h.Step(2);
    return id;
  }
};

// CreateObject returns a usable id without any step of the harness. The creator's number can be
// read back from the id, so ann's yields 1 and bob's yields 2, and two clients can pick ids at the
// same moment without asking the server.
TEST_F(ObjectTest, CreatorUsesItsObjectBeforeTheServerConfirmsIt) {
  const std::uint32_t id = a->client->CreateObject("Player", {0, 0, 0});
  ASSERT_NE(id, 0u);
  EXPECT_EQ(ObjectCreatorOf(id), a->client->LocalNumber());
  EXPECT_TRUE(a->client->IsMine(id));
  // A call sent in the same frame reaches the others after the object.
  EXPECT_TRUE(a->client->Call(id, "Hello", Target::Others, {std::int32_t{5}}));
  ASSERT_TRUE(h.RunUntil([&] { return !b->log.calls.empty(); }));
  EXPECT_NE(b->client->FindObject(id), nullptr);
  EXPECT_EQ(b->log.calls.back().method, "Hello");
  // Ids of different creators never collide.
  const std::uint32_t other = b->client->CreateObject("Player", {0, 0, 0});
  EXPECT_NE(other, id);
  EXPECT_EQ(ObjectCreatorOf(other), b->client->LocalNumber());
}

// Ownership and control differ for room objects: the bot counts as ann's through her role as
// master, not because she is its owner. The player object has owner 1 on bob's side as well, so
// his IsMine is false.
TEST_F(ObjectTest, CreatedObjectsReachEveryoneWithCreationDataAndOwnership) {
  const std::uint32_t mine = Spawn(*a, false, {std::int32_t{0}, std::int32_t{3}});
  const std::uint32_t bot = Spawn(*a, true, {std::int32_t{9}});
  const NetworkObject* seen = b->client->FindObject(mine);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->info.blueprint, "Player");
  EXPECT_EQ(seen->info.owner, 1);
  EXPECT_EQ(seen->info.position, (Vec3{1, 2, 0}));
  EXPECT_EQ(seen->info.data, (Values{std::int32_t{0}, std::int32_t{3}}));
  EXPECT_TRUE(a->client->IsMine(mine));
  EXPECT_FALSE(b->client->IsMine(mine));
  EXPECT_TRUE(b->client->FindObject(bot)->isRoomObject());
  EXPECT_TRUE(a->client->IsMine(bot)) << "the master client drives room objects";
  EXPECT_FALSE(b->client->CreateRoomObject("Bot", {}, 0)) << "only the master client creates room objects";
}

// Bob is neither the owner of the player object nor the master, so both of his attempts fail
// locally. The last check shows that his refused request left ann's object alone, while her own
// destroy removed only the bot.
TEST_F(ObjectTest, DestroyIsForTheOwnerAndRoomObjectsForTheMaster) {
  const std::uint32_t mine = Spawn(*a);
  const std::uint32_t bot = Spawn(*a, true);
  EXPECT_FALSE(b->client->DestroyObject(mine));
  EXPECT_FALSE(b->client->DestroyObject(bot));
  ASSERT_TRUE(a->client->DestroyObject(bot));
  h.Step(3);
  EXPECT_TRUE(b->log.Saw("object- " + std::to_string(bot)));
  EXPECT_EQ(b->client->FindObject(bot), nullptr);
  EXPECT_NE(b->client->FindObject(mine), nullptr);
}

TEST_F(ObjectTest, LateJoinerGetsLiveObjectsAndBufferedCallsInOrder) {
  const std::uint32_t p1 = Spawn(*a);
  const std::uint32_t p2 = Spawn(*b);
  a->client->Call(p2, "Hurt", Target::AllBuffered, {std::int32_t{1}, std::int32_t{10}, true});
  b->client->Call(p1, "Hurt", Target::AllBuffered, {std::int32_t{2}, std::int32_t{5}, false});
  a->client->Call(p1, "Emote", Target::All, {std::int32_t{3}});  // not buffered
  a->client->Call(p2, "Hurt", Target::AllBufferedViaServer, {std::int32_t{1}, std::int32_t{7}, true});
  h.Step(3);
  Peer& c = Room("cid", false);
  h.Step(3);
  ASSERT_NE(c.client->FindObject(p1), nullptr);
  ASSERT_NE(c.client->FindObject(p2), nullptr);
  ASSERT_EQ(c.log.calls.size(), 3u);
  EXPECT_EQ(c.log.calls[2].args, (Values{std::int32_t{1}, std::int32_t{7}, true}));
  EXPECT_EQ(c.log.calls[0].objectId, p2);
  EXPECT_EQ(c.log.calls[0].sender, 1);
  EXPECT_EQ(c.log.calls[1].args, (Values{std::int32_t{2}, std::int32_t{5}, false}));
  // Objects are created before their buffered calls are delivered.
  const auto& lines = c.log.lines;
  auto pos = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  const auto created = pos("object+ " + std::to_string(p2) + " Player");
  ASSERT_LT(created, static_cast<long>(lines.size()));
  EXPECT_LT(pos("joined"), created);
  EXPECT_LT(created, pos("call " + std::to_string(p2) + " Hurt from 1"));
}

// Bob's buffered call targets ann's object, which outlives him. Its absence for the late joiner
// therefore shows that buffered calls are removed by sender, not merely along with the object they
// were made on.
TEST_F(ObjectTest, LeaverObjectsAndBufferedCallsGoWhenTheRoomCleansUp) {
  const std::uint32_t keep = Spawn(*a);
  const std::uint32_t gone = Spawn(*b);
  b->client->Call(keep, "Hurt", Target::AllBuffered, {std::int32_t{2}});
  h.Step(3);
  b->client->LeaveRoom();
  h.Step(3);
  EXPECT_TRUE(a->log.Saw("object- " + std::to_string(gone)));
  Peer& c = Room("cid", false);
  h.Step(3);
  EXPECT_NE(c.client->FindObject(keep), nullptr);
  EXPECT_EQ(c.client->FindObject(gone), nullptr);
  EXPECT_TRUE(c.log.calls.empty()) << "the leaver's buffered call went with it";
}

// This test builds its own harness because the fixture has already created its room with cleanup
// on. Once bob is gone, ann is the master and may drive and destroy an object that she did not
// create.
TEST(ObjectCleanup, WithoutCleanupALeaversObjectsStayAndTheMasterDrivesThem) {
  NetHarness h;
  Peer& a = h.AddConnected("ann");
  RoomOptions o;
  o.cleanupOnLeave = false;
  a.client->CreateRoom("r", o);
  h.RunUntil([&] { return a.client->InRoom(); });
  Peer& b = h.AddConnected("bob");
  b.client->JoinRoom("r");
  h.RunUntil([&] { return b.client->InRoom(); });
  b.client->CreateObject("Player", {}, 0);
  h.RunUntil([&] { return !a.log.created.empty(); });
  const std::uint32_t id = a.log.created.back().info.id;
  b.client->LeaveRoom();
  h.Step(3);
  ASSERT_NE(a.client->FindObject(id), nullptr);
  EXPECT_TRUE(a.client->IsMine(id));
  EXPECT_TRUE(a.client->DestroyObject(id));
}

TEST_F(ObjectTest, CallAudiencesReachTheRightClients) {
  Peer& c = Room("cid", false);
  const std::uint32_t id = Spawn(*b);
  struct Case {
    Target target;
    bool atA, atB, atC;
  } cases[] = {
      {Target::All, true, true, true},
      {Target::Others, true, false, true},
      {Target::MasterClient, true, false, false},
      {Target::AllViaServer, true, true, true},
      {Target::AllBuffered, true, true, true},
      {Target::AllBufferedViaServer, true, true, true},
  };
  for (const auto& k : cases) {
    for (Peer* p : {a, b, &c}) p->log.Clear();
    ASSERT_TRUE(b->client->Call(id, "Ping", k.target, {std::string("x")}));
    h.Step(3);
    const std::string line = "call " + std::to_string(id) + " Ping from 2";
    EXPECT_EQ(a->log.Count(line), k.atA ? 1 : 0) << static_cast<int>(k.target);
    EXPECT_EQ(b->log.Count(line), k.atB ? 1 : 0) << static_cast<int>(k.target);
    EXPECT_EQ(c.log.Count(line), k.atC ? 1 : 0) << static_cast<int>(k.target);
  }
}

// Ann sends 0 to 4 and cid sends 100 to 104, so each of the ten calls can be told apart by its
// first argument. The test fixes no particular interleaving; it only demands that all three
// clients saw the same one, including the two senders for their own calls.
TEST_F(ObjectTest, AllViaServerGivesEveryReceiverTheSameOrder) {
  Peer& c = Room("cid", false);
  const std::uint32_t id = Spawn(*a);
  for (int i = 0; i < 5; ++i) {
    a->client->Call(id, "GrabWeapon", Target::AllViaServer, {std::int32_t{i}, std::int32_t{-1}});
    c.client->Call(id, "GrabWeapon", Target::AllViaServer, {std::int32_t{100 + i}, std::int32_t{-1}});
    h.Step();
  }
  h.Step(3);
  auto order = [](const Peer& p) {
    std::vector<Value> out;
    for (const auto& call : p.log.calls) out.push_back(call.args[0]);
    return out;
  };
  ASSERT_EQ(order(*a).size(), 10u);
  EXPECT_EQ(order(*a), order(*b));
  EXPECT_EQ(order(*a), order(c));
}

TEST_F(ObjectTest, CallsOnUnknownObjectsAreRefusedLocally) {
  EXPECT_FALSE(a->client->Call(12345, "Hurt", Target::All));
}

// The writer is called once per record, so two seconds at 16 per second give about 32 ticks. The
// payload is 22 bytes: two Vec2 of 8, two bools of 1 and a float of 4. Server times may repeat
// between neighbouring records but must not go back.
TEST_F(ObjectTest, StreamsTravelAtTheStreamRateWithServerTimeAndOnlyFromTheDriver) {
  const std::uint32_t id = Spawn(*a);
  const std::uint32_t theirs = Spawn(*b);
  int ticks = 0;
  a->client->SetStreamWriter(id, [&](StreamWriter& w) {
    ++ticks;
    w.Write(Vec2{1, 2});
    w.Write(Vec2{3, 4});
    w.Write(true);
    w.Write(false);
    w.Write(0.5f);
  });
  // A writer for an object this client does not drive is never asked.
  a->client->SetStreamWriter(theirs, [&](StreamWriter&) { ADD_FAILURE() << "not ours"; });
  h.RunFor(2.0);
  EXPECT_NEAR(ticks, 32, 2) << "16 records per second";
  ASSERT_GE(b->log.streams.size(), 30u);
  EXPECT_TRUE(a->log.streams.empty()) << "the owner does not get its own records";
  const auto& last = b->log.streams.back();
  EXPECT_EQ(last.objectId, id);
  EXPECT_EQ(last.data.size(), 22u);
  EXPECT_NEAR(last.serverTime, h.server().Now(), 0.1);
  for (std::size_t i = 1; i < b->log.streams.size(); ++i)
    EXPECT_GE(b->log.streams[i].serverTime, b->log.streams[i - 1].serverTime);
}

// Ann drives all three objects, two as owner and the bot as master. Grouping by server time relies
// on records of one packet sharing exactly one stamp, so a tick split over several packets would
// show up as groups smaller than three.
TEST_F(ObjectTest, OneTickOfRecordsTravelsInOnePacket) {
  const std::uint32_t o1 = Spawn(*a), o2 = Spawn(*a), bot = Spawn(*a, true);
  for (auto id : {o1, o2, bot}) a->client->SetStreamWriter(id, [](StreamWriter& w) { w.Write(1.0f); });
  // Each tick's three records arrive together: one server time for all three.
  h.RunFor(0.5);
  std::map<double, int> perTime;
  for (const auto& s : b->log.streams) perTime[s.serverTime]++;
  ASSERT_FALSE(perTime.empty());
  for (const auto& [t, n] : perTime) EXPECT_EQ(n, 3) << "at " << t;
}

// The room remembers its scene: cid joins after the load and is still told. Ann gets the
// notification too, so the master can react to it in the same way as everybody else.
TEST_F(ObjectTest, SceneLoadReachesMembersAndLateJoiners) {
  EXPECT_FALSE(b->client->LoadScene("Game")) << "only the master client loads the room's scene";
  ASSERT_TRUE(a->client->LoadScene("Game"));
  h.Step(3);
  EXPECT_TRUE(a->log.Saw("scene Game"));
  EXPECT_TRUE(b->log.Saw("scene Game"));
  Peer& c = Room("cid", false);
  h.Step(2);
  EXPECT_TRUE(c.log.Saw("scene Game"));
}

// Five steps are ample for the change to arrive, so an unchanged log means that the client is
// holding it back. After resuming, one step delivers it, which shows that held events are kept and
// not discarded.
TEST_F(ObjectTest, PausedQueueHoldsRoomEventsUntilResumed) {
  b->client->SetMessageQueueRunning(false);
  const std::size_t before = b->log.lines.size();
  a->client->SetRoomProperties({{"started", true}});
  h.Step(5);
  EXPECT_EQ(b->log.lines.size(), before);
  b->client->SetMessageQueueRunning(true);
  h.Step(1);
  EXPECT_TRUE(b->log.Saw("room-props started"));
}

class ClockTest : public ObjectTest {
 protected:
  // Static because it runs while the base class is still being constructed. The link takes 30 ms
  // each way with 10 ms of jitter and loses a fifth of the packets; the fixed seed keeps the
  // losses from varying between runs. Connecting and joining in SetUp go over this link too.
  static test::HarnessOptions Lossy() {
    test::HarnessOptions o;
    o.link.latency = 0.030;
    o.link.jitter = 0.010;
    o.link.loss = 0.2;
    o.link.seed = 7;
    o.frameSeconds = 1.0 / 120;
    return o;
  }
  ClockTest() : ObjectTest(Lossy()) {}
};

// The 6 ms tolerance is far below the 30 ms a packet travels, so a client that took the server's
// timestamps as they arrive would fail. Ping is expected between 55 and 85 ms: two trips make 60,
// and jitter and waiting for the next frame add to that.
TEST_F(ClockTest, NetworkTimeAgreesWithTheServerAndPingShowsTheRoundTrip) {
  h.RunFor(5);
  for (Peer* p : {a, b}) {
    EXPECT_NEAR(p->client->NetworkTime(), h.server().Now(), 0.006) << p->name;
    EXPECT_NEAR(p->client->PingMs(), 70, 15) << p->name;
  }
}

// The shown round trip is the network's: neither the client's frame rate nor
// the server's step pace, which hold an answer until the next poll, adds to it.
TEST(PingTest, RoundTripDoesNotDependOnTheFrameRate) {
  for (double fps : {20.0, 30.0, 60.0, 144.0}) {
    test::HarnessOptions o;
    o.link.latency = 0.012;
    o.frameSeconds = 1.0 / fps;
    NetHarness h(o);
    Peer& p = h.AddConnected("ann");
    h.RunFor(3);
    EXPECT_NEAR(p.client->PingMs(), 24, 1) << fps << " fps";
    EXPECT_NEAR(p.client->NetworkTime(), h.server().Now(), 0.001) << fps << " fps";
  }
}

TEST_F(ClockTest, LostStreamRecordsDoNotStopTheStream) {
  const std::uint32_t id = Spawn(*a);
  a->client->SetStreamWriter(id, [](StreamWriter& w) { w.Write(true); });
  h.RunFor(4);
  // Sixteen records per second for four seconds make 64, so the bounds below accept from 29 to 60
  // delivered records.
  const double delivered = static_cast<double>(b->log.streams.size()) / (16 * 4);
  // About 0.64 arrive (0.8 each way); a stopped stream would deliver next to none.
  EXPECT_GT(delivered, 0.45);
  EXPECT_LT(delivered, 0.95) << "a fifth of the packets are lost each way";
}

}  // namespace
}  // namespace net
