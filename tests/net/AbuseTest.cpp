// One well-formed client that abuses the protocol: what it may hold, create
// and write is bounded, and an honest newcomer can still join and play.
#include <gtest/gtest.h>

#include "net/RoomBudget.h"
#include "support/NetHarness.h"
#include "support/RawPeer.h"

namespace net {
namespace {

using test::NetHarness;
using test::RawPeer;
using Peer = NetHarness::Peer;

RoomOptions Options(double ttl = -1, bool cleanup = true) {
  RoomOptions o;
  o.maxPlayers = 8;
  o.emptyRoomTtl = ttl;
  o.cleanupOnLeave = cleanup;
  return o;
}

// The longest time an empty room may be kept is set to 300 s, which leaves room for the quota
// tests that ask for exactly that. The room budget defaults to 256 KiB, and the budget tests pass
// smaller ones.
test::HarnessOptions Config(std::size_t roomBytes = 256 * 1024) {
  test::HarnessOptions o;
  o.server.limits.maxRoomBytes = roomBytes;
  o.server.maxEmptyRoomTtl = 300;
  return o;
}

// A raw member of room "r" (created by the honest host when `host` is given).
struct Griefer {
  RawPeer raw;
  std::uint32_t object = 0;
  Griefer(NetHarness& h, const std::string& address = "") : raw(h, address) {
    raw.Pump();
    raw.Hello("griefer");
  }
  // Returns the participant number the server assigned, or 0 when no JoinedRoom has arrived. The
  // number is needed to form valid object ids.
  std::int32_t Join(const std::string& room) {
    raw.JoinRoom(room);
    const JoinedRoom* j = raw.Last<JoinedRoom>();
    return j ? j->you : 0;
  }
  // The sender chooses the object id itself, made from its participant number and a sequence
  // number, so creating several objects needs a different sequence number for each.
  void CreateObject(std::int32_t number, std::uint32_t seq = 1) {
    object = ObjectIdFor(number, seq);
    raw.Send(net::CreateObject{.blueprint = "Junk", .position = {}, .group = 0, .data = {}, .id = object});
    raw.Pump();
  }
};

// Returns only after the room has been entered, so a raw peer can join it by name straight
// afterwards. A failed wait is recorded as a test failure but does not stop the caller.
Peer& Host(NetHarness& h, const std::string& name, const std::string& room, RoomOptions o = Options()) {
  Peer& p = h.AddConnected(name);
  p.client->CreateRoom(room, o);
  EXPECT_TRUE(h.RunUntil([&] { return p.client->InRoom(); }));
  return p;
}

// Proves more than admission: the player must also get a non-zero object id and then see its own
// object in the event log. Either wait running out gives false.
bool JoinsAndPlays(NetHarness& h, Peer& p, const std::string& room) {
  p.client->JoinRoom(room);
  if (!h.RunUntil([&] { return p.client->InRoom(); }, 300)) return false;
  const std::uint32_t id = p.client->CreateObject("Player", {});
  return id != 0 && h.RunUntil([&] { return p.log.Saw("object+ " + std::to_string(id) + " Player"); }, 300);
}

TEST(RoomBudget, BufferedCallsPastTheBudgetAreRefusedToTheSenderAndNewcomersStillJoin) {
  NetHarness h(Config(16 * 1024));
  Host(h, "ann", "r");
  Griefer g(h);
  g.CreateObject(g.Join("r"));
  const Values big{std::string(900, 'x')};
  // Forty buffered calls of 900 characters carry 36,000 bytes of arguments against a budget of
  // 16,384, so the later ones must be refused.
  for (int i = 0; i < 40; ++i)
    g.raw.Send(CallOut{.objectId = g.object, .method = "Spam", .target = Target::AllBuffered, .args = big});
  g.raw.Pump();
  const Error* e = g.raw.Last<Error>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code, ErrorCode::TooMany);
  EXPECT_NE(e->message.find("budget"), std::string::npos) << e->message;
  EXPECT_FALSE(g.raw.disconnected) << "a full room is not the sender's bad input";

  Peer& bob = h.AddConnected("bob");
  ASSERT_TRUE(JoinsAndPlays(h, bob, "r"));
  // What the newcomer received fits the room's budget and the transport's largest message.
  EXPECT_LE(h.server().Stats().roomBytes, 16u * 1024);
  // Ten stored calls carry about 9,000 bytes and fit the budget, so the calls accepted before the
  // limit must still be replayed to the newcomer.
  EXPECT_GE(bob.log.calls.size(), 10u);
}

TEST(RoomBudget, PropertiesAndObjectsCountAgainstTheRoomAndServerBudgets) {
  test::HarnessOptions o = Config(8 * 1024);
  // The server budget is smaller than two full rooms: once the first room nears its 8 KiB, only
  // about 4 KiB is left for the second.
  o.server.limits.maxServerBytes = 12 * 1024;
  NetHarness h(o);
  Peer& a = Host(h, "ann", "a");
  // Twelve values of 1,000 characters exceed 8,192 bytes, so this room runs into its own limit.
  for (int i = 0; i < 12; ++i) a.client->SetRoomProperties({{"k" + std::to_string(i), std::string(1000, 'y')}});
  h.Step(5);
  EXPECT_TRUE(a.log.Saw("error too many"));
  EXPECT_LE(h.server().Stats().roomBytes, 8u * 1024);
  Peer& b = Host(h, "bob", "b");
  for (int i = 0; i < 8; ++i) b.client->SetRoomProperties({{"k" + std::to_string(i), std::string(1000, 'y')}});
  h.Step(5);
  // The second room writes about as much as one room may hold, but the server total runs out
  // first. The message has to name that budget and not the room's.
  EXPECT_NE(b.log.lastMessage.find("server memory budget"), std::string::npos) << b.log.lastMessage;
  EXPECT_LE(h.server().Stats().roomBytes, 12u * 1024);
  // Removing keys gives the bytes back.
  const std::size_t before = h.server().Stats().roomBytes;
  // A monostate value deletes the key. These two keys were written first, while there was space,
  // so at least 2,000 characters are released; the check asks for a drop of more than 1,500.
  a.client->SetRoomProperties({{"k0", std::monostate{}}, {"k1", std::monostate{}}});
  h.Step(3);
  EXPECT_LT(h.server().Stats().roomBytes, before - 1500);
}

TEST(RoomBudget, EmptyRoomsGiveTheirMemoryBackWhenTheyExpire) {
  NetHarness h(Config(64 * 1024));
  Griefer g(h);
  // Cleanup on leaving is off, so the objects outlive their creator and keep using memory while
  // the empty room waits out its 5 s.
  g.raw.Send(CreateRoom{.name = "keep", .options = Options(5, false)});
  g.raw.Pump();
  const std::int32_t me = g.raw.Last<JoinedRoom>()->you;
  // Two hundred objects of 800 characters offer 160,000 bytes to a room limited to 65,536. Pumping
  // after every fifty sends them in portions.
  for (std::uint32_t seq = 1; seq <= 200; ++seq) {
    g.raw.Send(net::CreateObject{
        .blueprint = "Junk", .position = {}, .group = 0, .data = {std::string(800, 'z')}, .id = ObjectIdFor(me, seq)});
    if (seq % 50 == 0) g.raw.Pump(1);
  }
  g.raw.Send(LeaveRoom{});
  g.raw.Pump();
  EXPECT_GT(h.server().Stats().roomBytes, 32u * 1024);
  EXPECT_LE(h.server().Stats().roomBytes, 64u * 1024) << "held within the room's budget";
  // Six seconds pass the room's 5 s lifetime, after which both the room count and the byte count
  // must be back at zero.
  h.RunFor(6);
  EXPECT_EQ(h.server().Stats().rooms, 0u);
  EXPECT_EQ(h.server().Stats().roomBytes, 0u);
}

TEST(RoomQuota, OneClientOrAddressCannotFillTheRoomTable) {
  NetHarness h(Config());
  Griefer g(h, "10.0.0.9");
  int created = 0;
  // Every round creates an unnamed room and leaves it at once. With a lifetime of 300 s the rooms
  // stay behind empty, so they add up against the client's quota.
  for (int i = 0; i < 12; ++i) {
    g.raw.Send(CreateRoom{.name = "", .options = Options(300)});
    g.raw.Pump(1);
    if (g.raw.Last<JoinedRoom>()) ++created;
    g.raw.Send(LeaveRoom{});
    g.raw.Pump(1);
    // Clearing the inbox keeps this round's JoinedRoom from being found again and counted as a
    // success in a later round.
    g.raw.inbox.clear();
  }
  EXPECT_EQ(created, 4) << "empty rooms kept alive per client";
  // More connections from the same address share the address's quota.
  std::vector<std::unique_ptr<Griefer>> more;
  // Twelve more connections ask for four rooms each, 48 in all on top of the first four. The total
  // stops at 32, so opening new connections does not get around the limit on the address.
  for (int c = 0; c < 12; ++c) {
    more.push_back(std::make_unique<Griefer>(h, "10.0.0.9"));
    for (int i = 0; i < 4; ++i) {
      more.back()->raw.Send(CreateRoom{.name = "", .options = Options(300)});
      more.back()->raw.Send(LeaveRoom{});
    }
    more.back()->raw.Pump(1);
  }
  EXPECT_EQ(h.server().Stats().rooms, 32u);
  // Somebody else still finds a match (and creates rooms).
  Peer& bob = h.AddConnected("bob");
  bob.client->CreateRoom("", Options(30));
  EXPECT_TRUE(h.RunUntil([&] { return bob.client->InRoom(); }));
}

TEST(RoomQuota, JoiningTooOftenIsRefusedWithAReason) {
  NetHarness h(Config());
  Host(h, "ann", "r");
  Griefer g(h);
  // All thirty joins are sent before the pump, with a leave after each, so they arrive as a burst.
  // The limit lets at most eleven through, and refusal alone does not disconnect the sender.
  for (int i = 0; i < 30; ++i) {
    g.raw.Send(JoinRoom{.name = "r"});
    g.raw.Send(LeaveRoom{});
  }
  g.raw.Pump();
  const JoinFailed* f = g.raw.Last<JoinFailed>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->code, ErrorCode::RateLimited);
  EXPECT_LE(g.raw.Count<JoinedRoom>(), 11);
  EXPECT_FALSE(g.raw.disconnected);
}

TEST(ParticipantNumbers, EndlessJoiningDoesNotExhaustObjectIds) {
  test::HarnessOptions o = Config();
  // Join and message rates are raised far above what the test sends, so that rate limiting cannot
  // stop the numbers from reaching their upper end.
  o.server.limits.joinsPerSecond = 1e6;
  o.server.limits.joinBurst = 1e6;
  o.server.limits.messagesPerSecond = 1e6;
  o.server.limits.messageBurst = 1e6;
  NetHarness h(o);
  Peer& a = Host(h, "ann", "r");
  Griefer g(h);
  std::int32_t highest = 0;
  // The 42 rounds of 100 joins make 4,200, enough to pass the highest number an object id can
  // hold. The maximum is kept over all rounds, so a number beyond that limit would show up in the
  // final comparison.
  for (int round = 0; round < 42; ++round) {
    for (int i = 0; i < 100; ++i) {
      g.raw.Send(JoinRoom{.name = "r"});
      g.raw.Send(LeaveRoom{});
    }
    g.raw.Pump(1);
    for (const auto& m : g.raw.inbox)
      if (auto* j = std::get_if<JoinedRoom>(&m)) highest = std::max(highest, j->you);
    // Each round must yield all hundred joins, including the round in which the numbers start
    // again.
    EXPECT_EQ(g.raw.Count<JoinedRoom>(), 100);
    g.raw.inbox.clear();
  }
  EXPECT_EQ(highest, kMaxObjectCreatorNumber) << "numbers run up to what an object id holds, then come round again";
  Peer& bob = h.AddConnected("bob");
  ASSERT_TRUE(JoinsAndPlays(h, bob, "r"));
  EXPECT_LE(bob.client->LocalNumber(), kMaxObjectCreatorNumber);
  EXPECT_GT(bob.client->LocalNumber(), a.client->LocalNumber()) << "a newcomer still has the highest number";
}

TEST(ChatChannels, ChannelsNobodyListensToAreFreed) {
  NetHarness h;
  RawPeer chat(h);
  chat.Pump();
  chat.Send(ChatHello{.appId = "app", .appVersion = "0.1", .userId = "spam"});
  // Every channel is subscribed to, given one message and left again. Both counters must return to
  // zero, so a channel's history goes when its last subscriber does.
  for (int i = 0; i < 150; ++i) {
    const std::string channel = "c" + std::to_string(i);
    chat.Send(ChatSubscribe{.channel = channel, .history = 0});
    chat.Send(ChatPublish{.channel = channel, .message = std::string(1000, 'm')});
    chat.Send(ChatUnsubscribe{.channel = channel});
    if (i % 50 == 0) chat.Pump(1);
  }
  chat.Pump();
  EXPECT_EQ(h.server().Stats().chatChannels, 0u);
  EXPECT_EQ(h.server().Stats().chatBytes, 0u);
  h.RunFor(2);  // the message rate refills
  // A channel in use keeps a history bounded in bytes.
  chat.Send(ChatSubscribe{.channel = "lobby", .history = 0});
  // A hundred messages of 1,000 characters are offered while the subscriber stays. The channel
  // survives this time, and its stored bytes must remain within the default history limit.
  for (int i = 0; i < 100; ++i) chat.Send(ChatPublish{.channel = "lobby", .message = std::string(1000, 'm')});
  chat.Pump();
  EXPECT_EQ(h.server().Stats().chatChannels, 1u);
  EXPECT_LE(h.server().Stats().chatBytes, ServerLimits{}.chatHistoryBytes);
}

TEST(WriteRights, MatchKeysAreTheMasterClientsAndOtherKeysStayOpen) {
  NetHarness h;
  RoomOptions o = Options();
  // The trailing star reserves every key that begins with "Next", so "NextWeaponSpawn3" is covered
  // without being listed.
  o.masterOnly = {"rankings", "gameStartTime", "Next*"};
  Peer& a = Host(h, "ann", "r", o);
  Peer& b = h.AddConnected("bob");
  b.client->JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return b.client->InRoom(); }));
  b.client->SetRoomProperties({{"rankings", std::vector<std::string>{"bob"}}});
  b.client->SetRoomProperties({{"NextWeaponSpawn3", 1.0}});
  b.client->SetRoomProperties({{"chat", std::string("hi")}});
  h.Step(5);
  // Two of the three writes are refused. The "chat" key is not on the list, so any member may set
  // it.
  EXPECT_EQ(b.log.Count("error not allowed"), 2);
  EXPECT_FALSE(Has(a.client->RoomProperties(), "rankings"));
  EXPECT_FALSE(Has(a.client->RoomProperties(), "NextWeaponSpawn3"));
  EXPECT_TRUE(Has(a.client->RoomProperties(), "chat"));
  a.client->SetRoomProperties({{"rankings", std::vector<std::string>{"ann"}}});
  h.Step(3);
  EXPECT_TRUE(Has(b.client->RoomProperties(), "rankings"));
  // The right passes with the master client.
  a.client->LeaveRoom();
  // Waits until the other member has become master client before writing, because the same write
  // would still be refused earlier.
  ASSERT_TRUE(h.RunUntil([&] { return b.client->IsMasterClient(); }));
  b.client->SetRoomProperties({{"gameStartTime", 0.0}});
  h.Step(3);
  EXPECT_TRUE(Has(b.client->RoomProperties(), "gameStartTime"));
}

TEST(BadInputScore, ScattedRefusalsDecayAndRacesWithAMasterChangeAreNotCounted) {
  NetHarness h;
  Peer& a = Host(h, "ann", "r");
  Griefer slow(h);
  slow.Join("r");
  // 40 rights refusals over 160 s: never 20 at once.
  for (int i = 0; i < 40; ++i) {
    slow.raw.Send(SetRoomFlags{.open = 0, .visible = -1});
    h.RunFor(4);
  }
  slow.raw.Pump();
  EXPECT_FALSE(slow.raw.disconnected);
  EXPECT_EQ(slow.raw.Count<Error>(), 40);
  // Right after a master change the old master's writes are refused but not held against it.
  Griefer late(h);
  late.Join("r");
  a.client->LeaveRoom();
  h.Step(3);  // slow is master now
  for (int i = 0; i < 30; ++i) late.raw.Send(Kick{.number = 99, .reason = {}});
  late.raw.Pump();
  EXPECT_FALSE(late.raw.disconnected);
  // A burst of the same refusals outside a master change does disconnect.
  h.RunFor(6);
  for (int i = 0; i < 30; ++i) late.raw.Send(SetRoomFlags{.open = 0, .visible = -1});
  late.raw.Pump();
  EXPECT_TRUE(late.raw.disconnected);
}

TEST(Matchmaking, TwoPlayersFindingAMatchAtOnceShareOneRoom) {
  NetHarness h;
  Peer& a = h.AddConnected("ann");
  Peer& b = h.AddConnected("bob");
  RoomOptions o = Options();
  o.initial = {{"isInMatchmaking", true}};
  const Properties want{{"isInMatchmaking", true}};
  // Both requests go out before the network is stepped, so neither client can know of a room made
  // by the other. The server has to place the second request in the room opened for the first.
  a.client->JoinRandomOrCreateRoom(want, 0, "", o);
  b.client->JoinRandomOrCreateRoom(want, 0, "", o);
  ASSERT_TRUE(h.RunUntil([&] { return a.client->InRoom() && b.client->InRoom(); }));
  EXPECT_EQ(a.client->CurrentRoom()->name, b.client->CurrentRoom()->name);
  EXPECT_EQ(h.server().Stats().rooms, 1u);
  EXPECT_EQ(a.log.Count("created") + b.log.Count("created"), 1);
}

// A service that shakes hands and then never answers.
TEST(JoinTimeout, AJoinThatNeverCompletesFailsWithAClearMessage) {
  // The clock is declared before the network and the client because both read it through lambdas
  // that hold a reference to it.
  platform::VirtualClock clock;
  MemoryNetwork network([&] { return clock.RealSeconds(); });
  auto server = network.Listen();
  ClientSettings settings;
  settings.joinTimeout = 5;
  Client c([&](const std::string&) { return network.Connect(); }, [&] { return clock.RealSeconds(); }, settings);
  test::EventLog log;
  c.AddListener(&log);
  c.Connect("0.1", "ann", "eu");
  // Answers each Hello with a Welcome and silently drops everything else, so the client becomes
  // ready but its join request gets no reply.
  auto serve = [&] {
    TransportEvent ev;
    while (server->Poll(ev))
      if (ev.kind == TransportEvent::Kind::Received && std::holds_alternative<Hello>(DecodeClientMessage(ev.data)))
        server->Send(ev.peer, Channel::Reliable, Encode(Welcome{.region = "eu", .serverTime = 0}));
  };
  for (int i = 0; i < 10; ++i, clock.Advance(0.1)) serve(), c.Service();
  ASSERT_TRUE(c.IsConnectedAndReady());
  ASSERT_TRUE(c.JoinRoom("r"));
  // Forty steps of 0.1 s are 4 s, still inside the 5 s timeout. The twenty steps after that reach
  // 6 s, and the client must then return to Ready: the join fails, but the connection is kept.
  for (int i = 0; i < 40; ++i, clock.Advance(0.1)) serve(), c.Service();
  EXPECT_EQ(c.State(), ClientState::Joining);
  for (int i = 0; i < 20; ++i, clock.Advance(0.1)) serve(), c.Service();
  EXPECT_EQ(c.State(), ClientState::Ready);
  EXPECT_TRUE(log.Saw("join-failed timed out"));
  EXPECT_NE(log.lastMessage.find("did not answer"), std::string::npos);
}

}  // namespace
}  // namespace net
