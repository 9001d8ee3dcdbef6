// Relayed stream records under load: the window that follows the loop's busy
// fraction, the queue that sends each receiver its records at its own moment,
// and the server that holds them on a busy core without losing any or
// delaying reliable messages and the clock probe.
#include <gtest/gtest.h>

#include <map>

#include "net/CoalescingWindow.h"
#include "net/StreamQueue.h"
#include "support/NetHarness.h"

namespace net {
namespace {

TEST(CoalescingWindow, IsNothingAtLightLoadAndGrowsSmoothlyToItsBound) {
  const CoalescingBounds b{.maxWindow = 0.010, .lightLoad = 0.5, .fullLoad = 0.9};
  for (double load : {0.0, 0.3, 0.5}) EXPECT_EQ(CoalescingWindowFor(load, b), 0) << load;
  for (double load : {0.9, 0.95, 1.0, 1.5}) EXPECT_EQ(CoalescingWindowFor(load, b), b.maxWindow) << load;
  double last = 0;
  for (double load = 0.5; load <= 0.9; load += 0.001) {
    const double w = CoalescingWindowFor(load, b);
    EXPECT_GE(w, last) << load;
    EXPECT_LE(w - last, 0.0001) << "no step at " << load;
    last = w;
  }
  EXPECT_GT(CoalescingWindowFor(0.7, b), 0.004);
  EXPECT_LT(CoalescingWindowFor(0.7, b), 0.006);
  EXPECT_EQ(CoalescingWindowFor(1.0, {.maxWindow = 0}), 0) << "a bound of 0 turns it off";
}

TEST(LoadMeter, FollowsTheBusyFractionWithoutJumps) {
  LoadMeter m;
  for (int i = 0; i < 1000; ++i) m.Add(0, 0.001);
  EXPECT_EQ(m.Load(), 0);

  m.Add(0.2, 0.2);  // one long step
  EXPECT_GT(m.Load(), 0.2);
  EXPECT_LT(m.Load(), 0.4) << "one long step moves the load only part of the way";

  double last = m.Load();
  for (int i = 0; i < 3000; ++i) {
    m.Add(0.002, 0.001);  // more busy than elapsed counts as fully busy
    EXPECT_LE(m.Load() - last, 0.1);
    last = m.Load();
  }
  EXPECT_GT(m.Load(), 0.99);
  EXPECT_LE(m.Load(), 1.0);

  for (int i = 0; i < 5000; ++i) m.Add(0.0003, 0.001);
  EXPECT_NEAR(m.Load(), 0.3, 0.01);

  m.Add(0.5, 0);   // a clock that stood still
  m.Add(0.5, -1);  // or went back
  EXPECT_NEAR(m.Load(), 0.3, 0.01);
}

TEST(WaitHistogram, GivesQuantilesOfAnInterval) {
  WaitHistogram h;
  EXPECT_EQ(h.Quantile(0.5), 0);
  for (int i = 0; i < 98; ++i) h.Add(0.0011);
  h.Add(0.0121);
  h.Add(0.0121);
  EXPECT_DOUBLE_EQ(h.Quantile(0.5), 0.00125);
  EXPECT_DOUBLE_EQ(h.Quantile(0.98), 0.00125);
  EXPECT_DOUBLE_EQ(h.Quantile(0.99), 0.01225);
  const WaitHistogram before = h;
  h.Add(0.2);  // past the last bucket
  h.Add(-1);
  const WaitHistogram since = h.Since(before);
  EXPECT_EQ(since.Total(), 2u);
  EXPECT_DOUBLE_EQ(since.Quantile(0.1), WaitHistogram::kBucketSeconds);
  EXPECT_DOUBLE_EQ(since.Quantile(1), WaitHistogram::kBuckets * WaitHistogram::kBucketSeconds);
}

struct Got {
  std::uint32_t id;
  Bytes data;
};

std::vector<Got> After(const StreamQueue& q, std::int32_t receiver, std::uint64_t mark) {
  std::vector<Got> out;
  Bytes scratch;
  std::vector<StreamGroupView> groups;
  q.FramesFor(
      receiver, mark, 1200, scratch,
      [&](const Bytes& f, std::size_t) {
        EXPECT_TRUE(ParseStreamDown(f, groups));
        for (const auto& g : groups)
          for (const auto& r : g.records) out.push_back({r.objectId, Bytes(r.data.begin(), r.data.end())});
      },
      [](double) {});
  return out;
}

std::vector<std::uint32_t> Ids(const std::vector<Got>& got) {
  std::vector<std::uint32_t> ids;
  for (const auto& g : got) ids.push_back(g.id);
  return ids;
}

TEST(StreamQueue, SendsEachReceiverWhatCameAfterItsMarkInArrivalOrder) {
  StreamQueue q;
  q.Add(10, 1, 1000, Bytes{1});
  q.Add(20, 2, 1001, Bytes{2});
  EXPECT_EQ(Ids(After(q, 3, 0)), (std::vector<std::uint32_t>{10, 20}));
  const std::uint64_t third = q.Last();

  q.Add(10, 1, 1002, Bytes{3});  // replaces the record receiver 3 has been sent
  q.Add(30, 2, 1003, Bytes{4});
  const auto later = After(q, 3, third);
  ASSERT_EQ(Ids(later), (std::vector<std::uint32_t>{10, 30})) << "only what came after its mark";
  EXPECT_EQ(later[0].data, Bytes{3});
  EXPECT_EQ(Ids(After(q, 4, 0)), (std::vector<std::uint32_t>{20, 10, 30}))
      << "a receiver not sent anything yet gets the newest of each, in the order they came";
  EXPECT_EQ(Ids(After(q, 2, 0)), (std::vector<std::uint32_t>{10})) << "never its own";

  q.Clear();
  EXPECT_GT(q.Last(), third) << "marks stay valid across a clear";
  q.Add(40, 1, 1004, Bytes{5});
  EXPECT_EQ(Ids(After(q, 3, third + 2)), (std::vector<std::uint32_t>{40}));
}

// Receivers sent at their own moments may never leave the queue empty, while
// records of varying size replace one another: their bytes stay right.
TEST(StreamQueue, KeepsRecordBytesRightWhileNeverEmptied) {
  StreamQueue q;
  std::map<std::uint32_t, Bytes> newest;
  std::uint64_t mark = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto id = static_cast<std::uint32_t>(i % 5);
    const Bytes data(1 + (i * 37) % 256, static_cast<std::uint8_t>(i));
    q.Add(id, 1, 1000 + i, data);
    newest[id] = data;
    if (i % 7 != 6) continue;
    for (const auto& g : After(q, 2, mark)) EXPECT_EQ(g.data, newest[g.id]) << "record " << i;
    mark = q.Last();
  }
  const auto all = After(q, 3, 0);
  ASSERT_EQ(all.size(), 5u);
  for (const auto& g : all) EXPECT_EQ(g.data, newest[g.id]);
}

// A room of eight, each streaming a counter, on a core whose steps take
// `stepSeconds` of work after every 1 ms frame.
struct StreamingRoom {
  explicit StreamingRoom(double stepSeconds) : h(Options(stepSeconds)) {
    for (int i = 0; i < 8; ++i) people.push_back(&h.AddConnected("p" + std::to_string(i)));
    RoomOptions ro;
    ro.maxPlayers = 8;
    people[0]->client->CreateRoom("r", ro);
    EXPECT_TRUE(h.RunUntil([&] { return people[0]->client->InRoom(); }));
    for (std::size_t i = 1; i < people.size(); ++i) people[i]->client->JoinRoom("r");
    EXPECT_TRUE(h.RunUntil(
        [&] { return std::all_of(people.begin(), people.end(), [](auto* p) { return p->client->InRoom(); }); }));
    // Each streams in its own phase of the period, as independent devices do
    // (a client's first record sets its phase; before one period has passed
    // every client would start at the same one).
    h.RunFor(0.1);
    for (auto* p : people) {
      objects.push_back(p->client->CreateObject("Player", {0, 0, 0}));
      p->client->SetStreamWriter(objects.back(), [](StreamWriter&) {});
      h.Step(std::max(1, static_cast<int>(0.008 / (0.001 + stepSeconds))));
    }
    EXPECT_TRUE(h.RunUntil(
        [&] { return std::all_of(people.begin(), people.end(), [](auto* p) { return p->log.created.size() >= 7; }); }));
    written.assign(people.size(), 0);
    for (std::size_t i = 0; i < people.size(); ++i)
      people[i]->client->SetStreamWriter(objects[i], [this, i](StreamWriter& w) { w.Write(++written[i]); });
  }
  static test::HarnessOptions Options(double stepSeconds) {
    test::HarnessOptions o;
    o.frameSeconds = 0.001;
    o.serverStepSeconds = stepSeconds;
    return o;
  }
  // The counters `receiver` got of each object, in order of arrival.
  std::map<std::uint32_t, std::vector<std::int32_t>> Seen(std::size_t receiver) const {
    std::map<std::uint32_t, std::vector<std::int32_t>> seen;
    for (const auto& r : people[receiver]->log.streams) {
      StreamReader in(r.data);
      std::int32_t v = 0;
      EXPECT_TRUE(in.Read(v));
      seen[r.objectId].push_back(v);
    }
    return seen;
  }

  test::NetHarness h;
  std::vector<test::NetHarness::Peer*> people;
  std::vector<std::uint32_t> objects;
  std::vector<std::int32_t> written;
};

TEST(StreamWindow, HoldsRecordsOnlyUnderLoadAndKeepsEveryOne) {
  struct Case {
    double stepSeconds;  // of each 1 ms frame plus the step
    double minLoad, maxLoad;
    bool held;
  };
  for (const Case c : {Case{0, 0, 0.01, false}, Case{0.004, 0.75, 0.85, true}}) {
    SCOPED_TRACE(testing::Message() << "steps of " << c.stepSeconds << " s");
    StreamingRoom room(c.stepSeconds);
    const ServerStats before = room.h.server().Stats();
    const auto framesBefore = room.people[1]->client->TrafficCounters().streamFramesIn;
    const auto recordsBefore = room.people[1]->client->TrafficCounters().recordsIn;
    room.h.RunFor(3.0);
    const ServerStats s = room.h.server().Stats();
    EXPECT_GE(s.load, c.minLoad);
    EXPECT_LE(s.load, c.maxLoad);
    const WaitHistogram waits = s.streamWait.Since(before.streamWait);
    EXPECT_GT(waits.Total(), 200u);
    EXPECT_EQ(s.recordsReplaced, before.recordsReplaced) << "no record waits as long as its object's next";
    const auto& traffic = room.people[1]->client->TrafficCounters();
    const double framesPerRecord = static_cast<double>(traffic.streamFramesIn - framesBefore) /
                                   static_cast<double>(traffic.recordsIn - recordsBefore);
    if (c.held) {
      EXPECT_GT(s.streamWindow, 0);
      EXPECT_LE(s.streamWindow, CoalescingBounds{}.maxWindow);
      // A record waits its window, and at most one step more for the loop to come round.
      EXPECT_LE(waits.Quantile(1), CoalescingBounds{}.maxWindow + 0.001 + c.stepSeconds);
      // It leaves in the last step before its window ends, not in the first one after.
      EXPECT_LE(waits.Quantile(1), CoalescingWindowFor(c.maxLoad, CoalescingBounds{}) + WaitHistogram::kBucketSeconds);
      EXPECT_GT(waits.Quantile(0.5), 0.002);
      EXPECT_LT(framesPerRecord, 0.8) << "records for one receiver share datagrams";
    } else {
      EXPECT_EQ(s.streamWindow, 0);
      EXPECT_DOUBLE_EQ(waits.Quantile(1), WaitHistogram::kBucketSeconds) << "every record goes in the step it came";
      EXPECT_GT(framesPerRecord, 0.9);
    }
    for (std::size_t receiver = 0; receiver < room.people.size(); ++receiver) {
      SCOPED_TRACE(receiver);
      const auto seen = room.Seen(receiver);
      ASSERT_EQ(seen.size(), room.people.size() - 1) << "the others' objects";
      for (const auto& [id, values] : seen) {
        const auto owner = std::find(room.objects.begin(), room.objects.end(), id) - room.objects.begin();
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.front(), 1);
        for (std::size_t i = 1; i < values.size(); ++i) ASSERT_EQ(values[i], values[i - 1] + 1) << "none lost";
        EXPECT_GE(values.back(), room.written[owner] - 1) << "none left behind";
      }
    }
  }
}

TEST(StreamWindow, ReliableMessagesAndTheClockProbeKeepTheirLatencyUnderLoad) {
  StreamingRoom room(0.004);
  room.h.RunFor(1.0);
  ASSERT_GT(room.h.server().Stats().streamWindow, 0.005);
  auto& ann = *room.people[0];
  auto& bob = *room.people[1];

  // A call made in the frame ann wrote a record reaches bob in the next step,
  // and the waiting record rides along with it.
  for (int calls = 0; calls < 5;) {
    const auto out = ann.client->TrafficCounters().streamFramesOut;
    room.h.Step();
    if (ann.client->TrafficCounters().streamFramesOut == out) continue;
    const std::int32_t record = room.written[0];
    ASSERT_TRUE(ann.client->Call(room.objects[0], "Ping", Target::Others));
    const std::size_t heard = bob.log.calls.size();
    room.h.Step();
    ASSERT_EQ(bob.log.calls.size(), heard + 1) << "call " << calls;
    const auto seen = room.Seen(1)[room.objects[0]];
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), record);
    ++calls;
  }
  // The probe's answer is not held either: the round trip shown (the
  // network's, which has no latency here) stays under a frame and a step,
  // well under the window.
  EXPECT_GE(bob.client->PingMs(), 0);
  EXPECT_LE(bob.client->PingMs(), (0.001 + 0.004) * 1000 + 0.01);
}

}  // namespace
}  // namespace net
