// Relaying state streams: the queue that keeps only an object's newest record,
// the frames it builds per receiver, the server that coalesces when it falls
// behind, and the ENet server's peer table that grows with its connections.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "net/EnetTransport.h"
#include "net/ServerThread.h"
#include "net/StreamQueue.h"
#include "support/EventLog.h"
#include "support/NetHarness.h"

namespace net {
namespace {

// The parentheses matter: Bytes(size, fill) is size copies of fill, while braces would make a
// two-byte list. Record(3, 30) is thirty bytes of value 3.
Bytes Record(std::uint8_t fill, std::size_t size) { return Bytes(size, fill); }

// Owns a copy of the record's bytes, because the frame it came from is built in a scratch buffer
// shared by all frames of one call.
struct Seen {
  std::uint32_t id;
  double time;
  Bytes data;
};

// Every record of a receiver's frames, checking that each frame parses and fits.
std::vector<Seen> Receive(const StreamQueue& q, std::int32_t receiver, std::size_t mtu, int* frames = nullptr) {
  std::vector<Seen> out;
  Bytes scratch;
  std::vector<StreamGroupView> groups;
  q.FramesFor(receiver, mtu, scratch, [&](const Bytes& f, std::size_t records) {
    if (frames) ++*frames;
    // This holds only while every record fits into the mtu. The splitting test has a callback of
    // its own because it sends records that don't.
    EXPECT_LE(f.size(), mtu);
    EXPECT_TRUE(ParseStreamDown(f, groups));
    std::size_t n = 0;
    for (const auto& g : groups)
      for (const auto& r : g.records) {
        out.push_back({r.objectId, g.serverTime, Bytes(r.data.begin(), r.data.end())});
        ++n;
      }
    // The count handed to the callback has to agree with what a receiver parses out of the frame.
    EXPECT_EQ(n, records);
  });
  return out;
}

TEST(StreamQueue, KeepsTheNewestRecordOfEachObjectAndLeavesOutTheReceiversOwn) {
  StreamQueue q;
  // Add returns whether it replaced a waiting record: false for the first record of an object,
  // true for a later one. Four calls for two objects therefore leave two records.
  EXPECT_FALSE(q.Add(10, 1, 1000, Record(1, 22)));
  EXPECT_FALSE(q.Add(20, 2, 1001, Record(2, 22)));
  EXPECT_TRUE(q.Add(10, 1, 1005, Record(3, 30))) << "a newer record of object 10 replaces the waiting one";
  EXPECT_TRUE(q.Add(20, 2, 1006, Record(4, 8))) << "a shorter one too";
  EXPECT_EQ(q.Size(), 2u);

  const auto third = Receive(q, 3, 1200);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[0].id, 10u);
  EXPECT_EQ(third[0].data, Record(3, 30));
  // Add takes milliseconds and the parsed group gives seconds: 1005 becomes 1.005, the time of the
  // newer record and not the 1000 of the one it replaced.
  EXPECT_DOUBLE_EQ(third[0].time, 1.005);
  EXPECT_EQ(third[1].id, 20u);
  EXPECT_EQ(third[1].data, Record(4, 8));
  EXPECT_DOUBLE_EQ(third[1].time, 1.006);

  // Building frames does not use up the queue: the same records are read for receiver 3 and then
  // for receiver 1. Clear is what empties it.
  const auto first = Receive(q, 1, 1200);
  ASSERT_EQ(first.size(), 1u) << "participant 1 does not get its own record back";
  EXPECT_EQ(first[0].id, 20u);

  q.Clear();
  EXPECT_TRUE(q.Empty());
  EXPECT_TRUE(Receive(q, 3, 1200).empty());
}

TEST(StreamQueue, SplitsAtThePacketSizeAndCountsLargeGroups) {
  struct Case {
    int records;
    std::size_t size, mtu;
    bool sameTime;
  };
  // By the estimate below, 40 records of 22 bytes need 1040 bytes and fit one frame, while 50 with
  // separate times need 1550 and must split. The 300 records in one group exceed what a single
  // count byte could hold, and the 256-byte records exceed their mtu of 200.
  for (const Case c : {Case{40, 22, 1200, true}, Case{200, 1, 1200, true}, Case{300, 3, 100000, true},
                       Case{50, 22, 1200, false}, Case{3, 256, 200, true}}) {
    SCOPED_TRACE(testing::Message() << c.records << " records of " << c.size << " bytes, mtu " << c.mtu);
    StreamQueue q;
    // Id and fill byte identify each record; the fill wraps after 255, so record 256 has fill 0
    // again. Equal times put the records in one group, while 7 + i gives each record a time of its
    // own.
    for (int i = 0; i < c.records; ++i)
      q.Add(1000 + i, 1, c.sameTime ? 7 : 7 + i, Record(static_cast<std::uint8_t>(i), c.size));
    int frames = 0;
    std::vector<Seen> got;
    Bytes scratch;
    std::vector<StreamGroupView> groups;
    q.FramesFor(2, c.mtu, scratch, [&](const Bytes& f, std::size_t records) {
      ++frames;
      // ASSERT inside a lambda leaves only the lambda, so the loop over frames goes on after a
      // failure. Records lost that way show up in the count checked after the call.
      ASSERT_TRUE(ParseStreamDown(f, groups));
      // One record larger than the packet size still goes out, alone.
      if (f.size() > c.mtu) {
        EXPECT_EQ(records, 1u);
      }
      for (const auto& g : groups)
        for (const auto& r : g.records) got.push_back({r.objectId, g.serverTime, Bytes(r.data.begin(), r.data.end())});
    });
    // Has to be an ASSERT, since the loop indexes got by the number of records sent. The loop also
    // fixes the order: records come out as they were first added.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(c.records));
    for (int i = 0; i < c.records; ++i) {
      EXPECT_EQ(got[i].id, 1000u + i);
      EXPECT_EQ(got[i].data, Record(static_cast<std::uint8_t>(i), c.size));
      EXPECT_DOUBLE_EQ(got[i].time, (c.sameTime ? 7 : 7 + i) / 1000.0);
    }
    // Allows 4 bytes of overhead per record, and 5 more when each record has its own time and so
    // needs its own group.
    const std::size_t perRecord = c.size + 4 + (c.sameTime ? 0 : 5);
    // Passes as long as frames are about half full on average. For 50 records with separate times
    // that is 50 * 31 = 1550 bytes, divided by 600 gives 2, plus 1 allows 3 frames.
    EXPECT_LE(frames, static_cast<int>(c.records * perRecord / (c.mtu / 2)) + 1) << "frames are well filled";
  }
}

// The server holds relayed records for a flush interval longer than the
// stream period, as when it falls behind: receivers get fewer records, each
// the newest of its object, in order, and never one older than the last.
TEST(StreamRelay, AServerThatFallsBehindSendsTheNewestRecordOfEachObject) {
  test::HarnessOptions o;
  // At about 16 records a second, 0.2 s collects roughly three per object, of which one goes out.
  // Over 3 s that is about 48 written and 15 sent per object, so some 66 replaced for both, just
  // above the 60 expected below.
  o.server.streamFlushInterval = 0.2;
  test::NetHarness h(o);
  auto& a = h.AddConnected("ann");
  auto& b = h.AddConnected("bob");
  RoomOptions ro;
  ro.maxPlayers = 4;
  a.client->CreateRoom("r", ro);
  ASSERT_TRUE(h.RunUntil([&] { return a.client->InRoom(); }));
  b.client->JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return b.client->InRoom(); }));
  const std::uint32_t mine = a.client->CreateObject("Player", {0, 0, 0});
  const std::uint32_t bot = a.client->CreateRoomObject("Bot", {0, 0, 0});
  ASSERT_TRUE(h.RunUntil([&] { return b.log.created.size() == 2; }));
  std::int32_t tick = 0;
  // Both objects write the same counter, but only one writer may advance it. The next line
  // therefore replaces the writer of mine with one that increments, and bot keeps sending the
  // current value.
  for (auto id : {mine, bot}) a.client->SetStreamWriter(id, [&tick](StreamWriter& w) { w.Write(tick); });
  a.client->SetStreamWriter(mine, [&tick](StreamWriter& w) { w.Write(++tick); });
  h.RunFor(3.0);

  const ServerStats s = h.server().Stats();
  EXPECT_GT(s.recordsReplaced, 60u) << "about two of every three records were replaced";
  std::map<std::uint32_t, std::vector<std::int32_t>> perObject;
  for (const auto& r : b.log.streams) {
    StreamReader in(r.data);
    std::int32_t v = 0;
    ASSERT_TRUE(in.Read(v));
    perObject[r.objectId].push_back(v);
  }
  ASSERT_EQ(perObject.size(), 2u) << "both objects keep arriving";
  for (const auto& [id, values] : perObject) {
    SCOPED_TRACE(id);
    // Five flushes a second for 3 s make 15 records per object; the range leaves room for the
    // start and the end of the run.
    EXPECT_GE(values.size(), 12u) << "about five per second";
    EXPECT_LE(values.size(), 17u);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
    // What arrives is the newest: the last value the owner wrote before the flush.
    EXPECT_GE(values.back(), tick - 4);
  }
}

TEST(StreamRelay, ALeaversLastRecordsStillReachTheRoom) {
  test::HarnessOptions o;
  o.server.streamFlushInterval = 10;  // nothing would go out but for the leave
  test::NetHarness h(o);
  auto& a = h.AddConnected("ann");
  auto& b = h.AddConnected("bob");
  RoomOptions ro;
  ro.maxPlayers = 4;
  // The object has to outlive its owner's leave, or ann would have nothing left to apply the last
  // record to.
  ro.cleanupOnLeave = false;
  a.client->CreateRoom("r", ro);
  ASSERT_TRUE(h.RunUntil([&] { return a.client->InRoom(); }));
  b.client->JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return b.client->InRoom(); }));
  const std::uint32_t id = b.client->CreateObject("Player", {0, 0, 0});
  ASSERT_TRUE(h.RunUntil([&] { return a.log.created.size() == 1; }));
  b.client->SetStreamWriter(id, [](StreamWriter& w) { w.Write(7); });
  // Long enough for several records to reach the server, yet far below the flush interval. The
  // empty log shows that they are held there.
  h.RunFor(0.3);
  EXPECT_TRUE(a.log.streams.empty());
  b.client->LeaveRoom();
  ASSERT_TRUE(h.RunUntil([&] { return !a.log.streams.empty(); }));
  EXPECT_EQ(a.log.streams.back().objectId, id);
}

TEST(StreamRelay, AClientAloneInItsRoomWritesNoRecords) {
  test::NetHarness h;
  auto& a = h.AddConnected("ann");
  a.client->CreateRoom("r", RoomOptions{});
  ASSERT_TRUE(h.RunUntil([&] { return a.client->InRoom(); }));
  const std::uint32_t id = a.client->CreateObject("Player", {0, 0, 0});
  // Counts calls of the writer itself, so the test shows that a lone client skips even producing
  // the data, not just sending it.
  int written = 0;
  a.client->SetStreamWriter(id, [&](StreamWriter& w) {
    ++written;
    w.Write(1.0f);
  });
  h.RunFor(1.0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(a.client->TrafficCounters().streamFramesOut, 0u);
  auto& b = h.AddConnected("bob");
  b.client->JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return b.client->InRoom(); }));
  h.RunFor(1.0);
  // The count starts from 0 when bob joins, so the tolerance also covers records written while
  // waiting for his join to complete.
  EXPECT_NEAR(written, 16, 2) << "with someone to hear them, at the stream rate";
  EXPECT_FALSE(b.log.streams.empty());
}

// Clock handed to the clients below and used for the timeouts. It is steady, so a change of the
// system time cannot cut a wait short or prolong it.
double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// More connections than the peer table's first window: all connect and
// stream, and the transport counts what it put on the wire.
TEST(EnetPeerWindow, GrowsWithItsConnectionsAndCountsTheWire) {
  EnetServerOptions eo;
  eo.bindAddress = "127.0.0.1";
  // Port 0 lets the system pick a free port, so parallel test runs do not collide. The number has
  // to be read with BoundPort before the listener is moved into the server thread.
  eo.port = 0;
  eo.maxPeers = 200;
  // Forty clients against a window of 4 force it to grow to at least ten times its first size
  // while earlier connections are in use.
  eo.minPeerWindow = 4;
  auto listening = ListenEnet(eo);
  ASSERT_TRUE(listening);
  const std::uint16_t port = listening->BoundPort();
  ServerThread server(std::move(listening), ServerConfig{});

  constexpr int kClients = 40;
  std::vector<std::unique_ptr<Client>> clients;
  // Each log is allocated on its own because AddListener gets its address, which has to stay the
  // same while the vector grows.
  std::vector<std::unique_ptr<test::EventLog>> logs;
  for (int i = 0; i < kClients; ++i) {
    ClientSettings s;
    s.regions.SetFallback("127.0.0.1:" + std::to_string(port));
    clients.push_back(std::make_unique<Client>(EnetTransportFactory(), Seconds, s));
    logs.push_back(std::make_unique<test::EventLog>());
    clients.back()->AddListener(logs.back().get());
    ASSERT_TRUE(clients.back()->Connect("0.1", "c" + std::to_string(i), ""));
  }
  // The server runs on its own thread, but the clients move only when Service is called, so each
  // round serves all of them before testing the condition. The timeout is real time, and a false
  // result means it ran out.
  auto until = [&](auto done, double timeout) {
    for (const double end = Seconds() + timeout; Seconds() < end;) {
      for (auto& c : clients) c->Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(until(
      [&] { return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->IsConnectedAndReady(); }); },
      20));
  RoomOptions ro;
  ro.maxPlayers = kClients;
  clients[0]->CreateRoom("big", ro);
  // The other clients join by name, so the room has to exist before they ask for it.
  ASSERT_TRUE(until([&] { return clients[0]->InRoom(); }, 5));
  for (int i = 1; i < kClients; ++i) clients[i]->JoinRoom("big");
  ASSERT_TRUE(
      until([&] { return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->InRoom(); }); }, 10));
  // The last client streams and the first one listens, which sends the record from a slot added by
  // growth to one of the first window.
  const std::uint32_t id = clients.back()->CreateObject("Player", {0, 0, 0});
  clients.back()->SetStreamWriter(id, [](StreamWriter& w) { w.Write(1.5f); });
  ASSERT_TRUE(until([&] { return logs[0]->streams.size() >= 3; }, 5)) << "a member in the first slots hears the last";

  // The wire total has to be strictly larger than the stream bytes, since it also covers reliable
  // traffic and the transport's own overhead.
  EXPECT_GT(clients[0]->BytesReceived(), clients[0]->TrafficCounters().streamBytesIn);
  EXPECT_GT(clients.back()->BytesSent(), clients.back()->TrafficCounters().streamBytesOut);
  EXPECT_GT(clients.back()->TrafficCounters().streamBytesOut, 0u);
  EXPECT_GT(clients.back()->TrafficCounters().reliableBytesOut, 0u);
}

}  // namespace
}  // namespace net
