// Many hostile addresses at once: silent connections, outsiders and slow
// readers in the chat, and room floods spread over addresses. Each bound holds
// and an honest newcomer still plays.
#include <gtest/gtest.h>

#include "net/ChatHub.h"
#include "net/RoomQuota.h"
#include "support/NetHarness.h"
#include "support/RawPeer.h"

namespace net {
namespace {

using test::NetHarness;
using test::RawPeer;

std::string AddressOf(int i) { return "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".7"; }

RoomOptions Lasting(double ttl, bool cleanup = true) {
  RoomOptions o;
  o.maxPlayers = 8;
  o.emptyRoomTtl = ttl;
  o.cleanupOnLeave = cleanup;
  return o;
}

bool Plays(NetHarness& h, NetHarness::Peer& p) {
  p.client->JoinRandomOrCreateRoom({}, 8, "", Lasting(0));
  if (!h.RunUntil([&] { return p.client->InRoom(); }, 300)) return false;
  const std::uint32_t id = p.client->CreateObject("Player", {});
  return id != 0 && h.RunUntil([&] { return p.log.Saw("object+ " + std::to_string(id) + " Player"); }, 300);
}

TEST(Handshake, ConnectionsThatNeverSayHelloAreClosedAtTheDeadline) {
  test::HarnessOptions o;
  o.server.limits.handshakeTimeout = 2;
  NetHarness h(o);
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < 20; ++i) silent.push_back(std::make_unique<RawPeer>(h, AddressOf(i)));
  RawPeer talker(h, AddressOf(99));
  talker.Hello("talker");
  h.RunFor(1);
  EXPECT_EQ(h.server().Stats().peers, 21u) << "within the deadline everyone waits";
  h.RunFor(1.5);
  for (auto& s : silent) s->Pump(1);
  talker.Pump(1);
  EXPECT_EQ(h.server().Stats().peers, 1u);
  EXPECT_EQ(h.server().Stats().handshakesTimedOut, 20u);
  EXPECT_TRUE(silent.front()->disconnected);
  EXPECT_FALSE(talker.disconnected) << "a connection that said hello stays";
}

// A chat connection of user `user` from `address`, subscribed (or refused) to `channel`.
struct ChatPeer {
  RawPeer raw;
  ChatPeer(NetHarness& h, const std::string& address, const std::string& user) : raw(h, address) {
    raw.Pump();
    raw.Send(ChatHello{.appId = "arena", .appVersion = "0.1", .userId = user});
    raw.Pump();
  }
  bool Subscribe(const std::string& channel) {
    raw.inbox.clear();
    raw.Send(ChatSubscribe{.channel = channel, .history = 0});
    raw.Pump();
    return raw.Last<ChatSubscribed>() != nullptr;
  }
  int Lines() const {
    int n = 0;
    for (const auto& m : raw.inbox)
      if (auto* batch = std::get_if<ChatMessages>(&m)) n += static_cast<int>(batch->messages.size());
    return n;
  }
};

TEST(RoomChat, OnlyMembersAndTheGuestsTheyNameTakePartInARoomsChannel) {
  NetHarness h;
  NetHarness::Peer& ann = h.AddConnected("ann");
  ann.client->CreateRoom("ann's room", Lasting(0));
  ASSERT_TRUE(h.RunUntil([&] { return ann.client->InRoom(); }));

  ChatPeer member(h, kMemoryAddress, "ann");
  EXPECT_TRUE(member.Subscribe("ann's room")) << "the member, from the address it plays from";
  struct Case {
    const char* what;
    std::string address, user;
  } outsiders[] = {
      {"a stranger", "10.0.0.66", "eve"},
      {"a member's name from another address", "10.0.0.66", "ann"},
      {"a stranger on the member's address", kMemoryAddress, "eve"},
  };
  for (const Case& c : outsiders) {
    ChatPeer outsider(h, c.address, c.user);
    EXPECT_FALSE(outsider.Subscribe("ann's room")) << c.what;
    EXPECT_EQ(outsider.raw.LastError(), ErrorCode::NotAllowed) << c.what;
    EXPECT_TRUE(outsider.Subscribe("another channel")) << c.what << ": channels that are no room stay open";
  }

  // The members let a guest in by name.
  ChatPeer guest(h, "10.0.0.66", "eve");
  ann.client->SetRoomProperties({{kChatGuestsKey, std::vector<std::string>{"eve"}}});
  h.RunFor(0.2);
  EXPECT_TRUE(guest.Subscribe("ann's room"));
  guest.raw.Send(ChatPublish{.channel = "ann's room", .message = "hi"});
  member.raw.Pump();
  EXPECT_EQ(member.Lines(), 1);
}

test::HarnessOptions ChatBudget(std::size_t queue, std::size_t memory) {
  test::HarnessOptions o;
  o.server.limits.chatQueueBytes = queue;
  o.server.limits.chatMemoryBytes = memory;
  return o;
}

TEST(SlowReaders, AReaderThatFallsBehindIsCutOffAndTheOthersKeepTheirChat) {
  NetHarness h(ChatBudget(16 * 1024, 64u * 1024 * 1024));
  ChatPeer writer(h, AddressOf(1), "writer"), reader(h, AddressOf(2), "reader"), slow(h, AddressOf(3), "slow");
  for (ChatPeer* p : {&writer, &reader, &slow}) ASSERT_TRUE(p->Subscribe("lobby"));
  writer.raw.inbox.clear();
  for (int i = 0; i < 60; ++i) {
    writer.raw.Send(ChatPublish{.channel = "lobby", .message = std::string(1000, 'm')});
    writer.raw.Pump(1);
    reader.raw.Pump(1);  // `slow` never reads
  }
  EXPECT_EQ(h.server().Stats().chatCutOff, 1u);
  EXPECT_EQ(reader.Lines(), 60);
  EXPECT_EQ(writer.Lines(), 60);
  slow.raw.Pump();
  EXPECT_TRUE(slow.raw.disconnected);
  EXPECT_LE(slow.Lines(), 16) << "no more than its share was ever queued for it";
}

TEST(SlowReaders, ManyReadersEachWithinTheirShareStayWithinTheChatsMemory) {
  const std::size_t budget = 96 * 1024;
  NetHarness h(ChatBudget(1024 * 1024, budget));
  ChatPeer writer(h, AddressOf(1), "writer");
  ASSERT_TRUE(writer.Subscribe("lobby"));
  std::vector<std::unique_ptr<ChatPeer>> idle;
  for (int i = 0; i < 10; ++i) {
    idle.push_back(std::make_unique<ChatPeer>(h, AddressOf(10 + i), "idle" + std::to_string(i)));
    ASSERT_TRUE(idle.back()->Subscribe("lobby"));
  }
  writer.raw.inbox.clear();
  std::size_t peak = 0;
  for (int i = 0; i < 100; ++i) {
    writer.raw.Send(ChatPublish{.channel = "lobby", .message = std::string(1000, 'm')});
    writer.raw.Pump(1);
    const ServerStats s = h.server().Stats();
    peak = std::max(peak, s.chatBytes + s.chatQueuedBytes);
  }
  EXPECT_LE(peak, budget);
  EXPECT_GT(h.server().Stats().chatCutOff, 0u);
  EXPECT_EQ(writer.Lines(), 100) << "a reader that keeps up is never cut off";
}

TEST(RoomFlood, RoomsLeftEmptyFromManyAddressesLeaveRoomForANewcomer) {
  test::HarnessOptions o;
  o.server.maxEmptyRoomTtl = 300;
  o.server.limits.maxRooms = 300;
  NetHarness h(o);
  std::vector<std::unique_ptr<RawPeer>> flood;
  for (int a = 0; a < 100; ++a) {
    flood.push_back(std::make_unique<RawPeer>(h, AddressOf(a)));
    flood.back()->Hello("flood");
  }
  // Each address creates rooms and leaves them empty as fast as it may.
  auto churn = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      for (auto& f : flood) {
        f->Send(CreateRoom{.name = "", .options = Lasting(300)});
        f->Send(LeaveRoom{});
      }
      h.RunFor(0.05);
    }
  };
  churn(2);
  EXPECT_LE(h.server().Stats().rooms, 100u + RoomQuotaBounds{}.serverBurst + 2 * RoomQuotaBounds{}.serverRate + 2)
      << "past its first room an address creates at the server's shared rate";
  churn(20);
  EXPECT_GE(h.server().Stats().rooms, 299u) << "the table fills up over time";
  EXPECT_GT(h.server().Stats().emptyRoomsEvicted, 0u)
      << "at the full table the address keeping the most empty rooms gives its oldest up";
  NetHarness::Peer& newcomer = h.AddConnected("newcomer");
  EXPECT_TRUE(Plays(h, newcomer));
}

TEST(RoomFlood, FilledEmptyRoomsAtTheServerBudgetLeaveRoomForANewcomer) {
  test::HarnessOptions o;
  o.server.maxEmptyRoomTtl = 300;
  o.server.limits.maxRoomBytes = 16 * 1024;
  o.server.limits.maxServerBytes = 128 * 1024;
  NetHarness h(o);
  const Values data{Value(std::string(40, 'z'))};
  std::vector<std::unique_ptr<RawPeer>> hoarders;
  for (int a = 0; a < 10; ++a) {
    hoarders.push_back(std::make_unique<RawPeer>(h, AddressOf(a)));
    RawPeer& hoarder = *hoarders.back();
    hoarder.Hello("hoarder");
    hoarder.Send(CreateRoom{.name = "hoard" + std::to_string(a), .options = Lasting(300, false)});
    hoarder.Pump();
    const JoinedRoom* j = hoarder.Last<JoinedRoom>();
    ASSERT_TRUE(j);
    for (std::uint32_t seq = 1; seq <= 300; ++seq)
      hoarder.Send(
          CreateObject{.blueprint = "Junk", .position = {}, .group = 0, .data = data, .id = ObjectIdFor(j->you, seq)});
    hoarder.Send(LeaveRoom{});
    hoarder.Pump();
  }
  EXPECT_GT(h.server().Stats().emptyRoomsEvicted, 0u)
      << "at the server's budget the address keeping the most empty rooms gives its oldest up";
  EXPECT_LE(h.server().Stats().roomBytes, o.server.limits.maxServerBytes);
  NetHarness::Peer& newcomer = h.AddConnected("newcomer");
  EXPECT_TRUE(Plays(h, newcomer));
}

}  // namespace
}  // namespace net
