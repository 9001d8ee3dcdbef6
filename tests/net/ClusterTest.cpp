// Several real arena-server nodes on one real redis-server: one directory, one
// lobby, redirects with tickets, atomic slot reservation, and the faults (a
// node killed, Redis going away and coming back, bad tickets).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ClusterFixture.h"
#include "net/ChatClient.h"
#include "net/Client.h"
#include "net/EnetTransport.h"
#include "net/cluster/Redis.h"
#include "net/cluster/Ticket.h"

namespace fs = std::filesystem;

namespace net {
namespace {

using test::Seconds;

TEST(ClusterTicket, OpensOnlyUntouchedWithItsOwnKey) {
  cluster::TicketKey key, other;
  key.SetForTest("the cluster's secret, thirty-two bytes or more");
  other.SetForTest("another cluster's secret, also long enough");
  const cluster::Ticket t{.op = Op::JoinRandom,
                          .room = "room-7",
                          .node = "n2",
                          .nickname = "ann",
                          .version = "0.1",
                          .expires = 1234.5,
                          .id = cluster::NewTicketId(),
                          .address = "192.0.2.7"};
  const std::string text = key.Issue(t);
  auto back = key.Open(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->op, Op::JoinRandom);
  EXPECT_EQ(back->room, "room-7");
  EXPECT_EQ(back->node, "n2");
  EXPECT_EQ(back->nickname, "ann");
  EXPECT_EQ(back->expires, 1234.5);
  EXPECT_EQ(back->id, t.id);
  EXPECT_EQ(back->address, "192.0.2.7");
  EXPECT_FALSE(other.Open(text));
  std::string tampered = text;
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(key.Open(tampered));
  EXPECT_FALSE(key.Open(""));
  EXPECT_FALSE(key.Open("not base64 at all!"));
  EXPECT_FALSE(key.Open(std::string(5000, 'A')));
  EXPECT_NE(cluster::NewTicketId(), t.id);

  cluster::UsedTickets used;
  EXPECT_TRUE(used.Use("a", 10, 0));
  EXPECT_FALSE(used.Use("a", 10, 5));
  EXPECT_TRUE(used.Use("a", 30, 11));  // forgotten once expired (and then refused as expired anyway)
}

// Load must fail for a secret that is too short and for a missing file, and succeed for 40
// characters. The process id in the file name keeps test processes running at the same time from
// overwriting each other's file.
TEST(ClusterTicket, KeyFileMustHoldEnoughAndIsNeverQuoted) {
  const fs::path path = fs::temp_directory_path() / ("arena-key-" + std::to_string(getpid()));
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Load reads it.
  std::ofstream(path) << "short-secret";
  cluster::TicketKey key;
  std::string error;
  EXPECT_FALSE(key.Load(path.string(), &error));
  // Error text tends to end up in logs, so it must not carry the contents of the key file.
  EXPECT_EQ(error.find("short-secret"), std::string::npos) << error;
  EXPECT_FALSE(key.Load((path.string() + "-missing"), &error));
  // Opening the stream truncates the file, so it now holds just the 40 characters and nothing of
  // the short secret.
  std::ofstream(path) << std::string(40, 'k');
  EXPECT_TRUE(key.Load(path.string(), &error));
  fs::remove(path);
}

TEST(ClusterRedisUrl, ParsesHostAndPort) {
  auto a = cluster::ParseRedisUrl("redis://10.0.0.5:6380");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->host, "10.0.0.5");
  EXPECT_EQ(a->port, 6380);
  // A URL without a port gets Redis's usual one, 6379.
  EXPECT_EQ(cluster::ParseRedisUrl("redis://cache")->port, 6379);
  // The list covers an empty text, a missing scheme, a missing host, ports outside 1 to 65535 (0
  // and 99999), a port that is no number, a user part, and a scheme other than redis.
  for (const char* bad : {"", "10.0.0.5:6379", "redis://", "redis://host:0", "redis://host:99999", "redis://h:x",
                          "redis://user@host:1", "http://host:1"})
    EXPECT_FALSE(cluster::ParseRedisUrl(bad)) << bad;
}

TEST(ClusterRedisPassword, ANodeJoinsOnlyWithThePassword) {
  const std::string password = "correct horse battery staple";
  test::RedisServer redis({"--requirepass", password});
  ASSERT_TRUE(redis.Running()) << redis.Log();
  const fs::path dir = fs::temp_directory_path() / ("arena-redis-auth-" + std::to_string(getpid()));
  fs::create_directories(dir);
  test::WriteSecret(dir / "cluster.key", "a test cluster's secret of more than thirty-two bytes");
  test::WriteSecret(dir / "redis.pass", password + "\n");
  auto node = [&](const std::string& id, std::vector<std::string> extra) {
    std::vector<std::string> args{"--port",    "0",         "--bind",
                                  "127.0.0.1", "--cluster", redis.Url(),
                                  "--node-id", id,          "--public-address",
                                  "127.0.0.1", "--set",     "cluster.keyFile=" + (dir / "cluster.key").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<test::ServerProcess>(ARENA_SERVER_PATH, args);
  };
  auto with = node("n1", {"--set", "cluster.redisPasswordFile=" + (dir / "redis.pass").string()});
  EXPECT_TRUE(with->WaitFor("cluster: joined")) << with->output;
  auto without = node("n2", {});
  EXPECT_TRUE(without->WaitFor("room directory unreachable")) << without->output;
  EXPECT_EQ(with->output.find(password), std::string::npos);
  EXPECT_EQ(without->output.find(password), std::string::npos);
  fs::remove_all(dir);
}

// Places two rooms from players on different nodes and watches them from a third, to show that
// listing, joining by name and unique names work across the region and not per node.
TEST_F(Cluster, OneLobbyRoomListAndJoinByNameOverEveryNode) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2"), a3 = StartNode("n3");
  Player& ann = Join(a1, "ann");
  Player& bob = Join(a2, "bob");
  Player& cid = Join(a3, "cid");
  ASSERT_TRUE(cid.client.JoinLobby());
  // Custom games: listed, out of matchmaking; creations go to the least-loaded node.
  Host(ann, "alpha", 4, {{"isInMatchmaking", false}, {"map", std::int32_t{2}}});
  // "beta" differs from "alpha" in its map value, so the check of the listed properties below
  // would notice two rooms being mixed up.
  Host(bob, "beta", 4, {{"isInMatchmaking", false}, {"map", std::int32_t{5}}});
  const std::string alphaNode = NodeOf("alpha"), betaNode = NodeOf("beta");
  EXPECT_FALSE(alphaNode.empty());
  EXPECT_FALSE(betaNode.empty());
  EXPECT_NE(alphaNode, "n1") << "ann was the only player, on n1: the room belongs on an idle node";

  // cid's lobby on n3 lists both rooms, with their listed properties.
  ASSERT_TRUE(Until([&] { return cid.client.RoomList().size() == 2; })) << cid.log.lines.size();
  for (const auto& r : cid.client.RoomList()) {
    EXPECT_EQ(r.players, 1);
    EXPECT_EQ(r.maxPlayers, 4);
    // A missing property reads as -1, which matches neither 2 nor 5 and so fails the check.
    EXPECT_EQ(GetOr<std::int32_t>(r.listed, "map", -1), r.name == "alpha" ? 2 : 5);
  }

  // A join by name reaches alpha wherever it is; the room plays as one.
  ASSERT_TRUE(cid.client.JoinRoom("alpha"));
  // Waits for both sides: cid being in the room and ann having seen a second player enter.
  // Checking only cid could run ahead of the news reaching ann.
  ASSERT_TRUE(Until([&] { return cid.client.InRoom() && ann.log.Saw("entered 2"); }));
  EXPECT_EQ(cid.client.CurrentRoom()->PlayerCount(), 2u);
  cid.client.SetRoomProperties({{"gameStartsIn", 3.5}});
  ASSERT_TRUE(Until([&] { return Has(ann.client.RoomProperties(), "gameStartsIn"); }));
  EXPECT_FALSE(cid.log.Saw("disconnected connection lost")) << "a redirect is not a disconnection";
  // Joining may move cid to another node, and so through a second connection. The listener must
  // still have seen just the one "ready" from the first connect.
  EXPECT_EQ(cid.log.Count("ready"), 1) << "the game is not told about the move";

  // After the room, the lobby of the node it is on serves the whole region.
  ASSERT_TRUE(cid.client.LeaveRoom());
  // Leaving is finished only when the client is both out of the room and ready again; asking for
  // the lobby earlier could be refused.
  ASSERT_TRUE(Until([&] { return cid.client.IsConnectedAndReady() && !cid.client.InRoom(); }));
  ASSERT_TRUE(cid.client.JoinLobby());
  ASSERT_TRUE(Until([&] { return cid.client.RoomList().size() == 2; }));

  // Names are unique over the cluster.
  Player& dan = Join(a3, "dan");
  RoomOptions o;
  o.maxPlayers = 4;
  ASSERT_TRUE(dan.client.CreateRoom("alpha", o));
  // dan asks on n3, while ann still holds "alpha" on a node other than n1. The refusal must come
  // whether or not that node is n3.
  ASSERT_TRUE(Until([&] { return !dan.log.Starting("create-failed").empty(); }));
  EXPECT_EQ(dan.log.lastError, ErrorCode::NameTaken);
}

// Two players on different nodes make the same request one after the other. The first finds
// nothing and creates a room; the second must be led to it instead of creating its own.
TEST_F(Cluster, JoinRandomOrCreateFindsTheRoomOfAnotherNode) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  Player& ann = Join(a1, "ann");
  Player& bob = Join(a2, "bob");
  RoomOptions o;
  o.maxPlayers = 4;
  o.initial = {{"mode", "duel"}};
  o.listed = {"mode"};
  ASSERT_TRUE(ann.client.JoinRandomOrCreateRoom({{"mode", "duel"}}, 4, "", o));
  // ann must be inside before bob asks. If both asked at once, each might find no room and create
  // one.
  ASSERT_TRUE(Until([&] { return ann.client.InRoom(); }));
  ASSERT_TRUE(bob.client.JoinRandomOrCreateRoom({{"mode", "duel"}}, 4, "", o));
  ASSERT_TRUE(Until([&] { return bob.client.InRoom() && ann.client.CurrentRoom()->PlayerCount() == 2; }));
  EXPECT_EQ(bob.client.CurrentRoom()->name, ann.client.CurrentRoom()->name);
  // Both nodes must be registered, otherwise the players meeting in one room would say nothing
  // about crossing nodes.
  EXPECT_EQ(Redis({"SCARD", "arena:eu:nodes"}).integer, 2);
}

TEST_F(Cluster, NodesRacingForTheLastSlotNeverOverfill) {
  const std::vector<std::string> addresses{StartNode("n1"), StartNode("n2"), StartNode("n3")};
  Player& host = Join(addresses[0], "host");
  std::vector<Player*> joiners;
  for (int i = 0; i < 6; ++i) joiners.push_back(&Join(addresses[i % 3], "j" + std::to_string(i)));
  // Each round: one free slot; every joiner asks at once, by name or at random.
  struct Round {
    std::string room;
    bool random;
  };
  for (const Round& round : {Round{"race-1", false}, Round{"race-2", true}, Round{"race-3", false}}) {
    SCOPED_TRACE(round.room);
    if (host.client.InRoom()) {
      host.client.LeaveRoom();
      ASSERT_TRUE(Until([&] { return host.client.IsConnectedAndReady() && !host.client.InRoom(); }));
    }
    Host(host, round.room, 2, {{"race", round.room}});
    // The directory learns of a room a moment after its host is in it.
    ASSERT_TRUE(Until([&] { return !NodeOf(round.room).empty(); }));
    for (Player* j : joiners) {
      j->log.Clear();
      if (round.random) j->client.JoinRandomRoom({{"race", round.room}});
      else j->client.JoinRoom(round.room);
    }
    ASSERT_TRUE(Until([&] {
      int settled = 0;
      for (Player* j : joiners)
        settled +=
            j->client.InRoom() || !j->log.Starting("join-failed").empty() || !j->log.Starting("random-failed").empty();
      return settled == static_cast<int>(joiners.size());
    }));
    int inside = 0;
    for (Player* j : joiners) inside += j->client.InRoom();
    EXPECT_EQ(inside, 1);
    ASSERT_TRUE(Until([&] { return host.client.CurrentRoom()->PlayerCount() == 2; }));
    Until([] { return false; }, 0.3);  // latecomers would show here
    EXPECT_EQ(host.client.CurrentRoom()->PlayerCount(), 2u);
    for (Player* j : joiners)
      if (j->client.InRoom()) {
        j->client.LeaveRoom();
        ASSERT_TRUE(Until([&] { return !j->client.InRoom() && j->client.IsConnectedAndReady(); }));
      } else {
        EXPECT_TRUE(j->log.lastError == ErrorCode::RoomFull || j->log.lastError == ErrorCode::NoMatchFound)
            << ErrorName(j->log.lastError);
      }
  }
}

TEST_F(Cluster, AKilledNodeLeavesTheDirectoryWithinItsExpiry) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  Player& ann = Join(a1, "ann");
  Host(ann, "doomed", 4, {{"isInMatchmaking", false}});
  const std::string doomedNode = NodeOf("doomed");
  // The cluster decides where a room goes, so the test reads the owner and works out the other
  // node from it.
  ASSERT_TRUE(doomedNode == "n1" || doomedNode == "n2") << doomedNode;
  const std::string other = doomedNode == "n1" ? "n2" : "n1";
  // bob and cid both start on the node that will survive, so the kill does not cut their own
  // connections.
  Player& bob = Join(other == "n1" ? a1 : a2, "bob");
  Host(bob, "survivor", 4, {{"isInMatchmaking", false}});
  Player& cid = Join(other == "n1" ? a1 : a2, "cid");
  ASSERT_TRUE(cid.client.JoinLobby());
  ASSERT_TRUE(Until([&] { return cid.client.RoomList().size() == 2; }));
  // Checked before the kill: with both rooms on one node there would be no survivor left to test.
  if (NodeOf("survivor") == doomedNode) GTEST_SKIP() << "both rooms landed on one node";

  // SIGKILL cannot be caught, so the node gets no chance to sign off. Its entries can disappear
  // only by expiring or by being cleared by others.
  nodes_.at(doomedNode)->Stop(SIGKILL);
  const double killed = Seconds();
  ASSERT_TRUE(Until([&] { return cid.client.RoomList().size() == 1; }, 5));
  // The limit is 2.5 s: the expiry of 1.5 s plus 1 s of slack for the refresh of the list and for
  // scheduling.
  EXPECT_LT(Seconds() - killed, 1.5 + 1.0) << "node expiry 1.5 s, list refresh 0.25 s";
  EXPECT_EQ(cid.client.RoomList()[0].name, "survivor");
  // The lobby list alone could merely hide the room, so the directory keys themselves are checked
  // as well.
  EXPECT_TRUE(Redis({"EXISTS", "arena:eu:node:" + doomedNode}).integer == 0);
  EXPECT_TRUE(Redis({"EXISTS", "arena:eu:room:doomed"}).integer == 0);
  // The other node's room plays on.
  bob.client.SetRoomProperties({{"still", true}});
  EXPECT_TRUE(Until([&] { return Has(bob.client.RoomProperties(), "still"); }));
}

TEST_F(Cluster, RoomsPlayOnWhileRedisIsAwayAndNodesComeBackWithIt) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  Player& ann = Join(a1, "ann");
  Host(ann, "steady", 4, {{"isInMatchmaking", false}});
  const std::string steadyNode = NodeOf("steady");
  const std::string elsewhere = steadyNode == "n1" ? a2 : a1;
  Player& bob = Join(elsewhere, "bob");

  redis_.Stop();
  ann.client.SetRoomProperties({{"round", std::int32_t{2}}});
  ASSERT_TRUE(Until([&] { return Has(ann.client.RoomProperties(), "round"); }));
  // Cross-node matchmaking is refused, saying why.
  ASSERT_TRUE(Until([&] { return bob.client.JoinRandomRoom({{"mode", "none-here"}}); }));
  ASSERT_TRUE(Until([&] { return !bob.log.Starting("random-failed").empty(); }));
  EXPECT_EQ(bob.log.lastError, ErrorCode::DirectoryUnavailable);
  EXPECT_NE(bob.log.lastMessage.find("directory"), std::string::npos) << bob.log.lastMessage;
  ASSERT_TRUE(bob.client.JoinRoom("steady"));
  ASSERT_TRUE(Until([&] { return !bob.log.Starting("join-failed").empty(); }));
  EXPECT_EQ(bob.log.lastError, ErrorCode::DirectoryUnavailable);

  ASSERT_TRUE(redis_.Start());
  ASSERT_TRUE(Until(
      [&] {
        return Redis({"SCARD", "arena:eu:nodes"}).integer == 2 && NodeOf("steady") == steadyNode;
      },
      20));
  // Redis holds both nodes again; each node takes joins once its own loop has
  // heard that it is registered.
  for (auto& [id, node] : nodes_) ASSERT_TRUE(node->WaitFor("registered again", 10)) << node->output;
  ASSERT_TRUE(bob.client.JoinRoom("steady"));
  ASSERT_TRUE(Until([&] { return bob.client.InRoom() && ann.log.Saw("entered 2"); }));
}

TEST_F(Cluster, ChatChannelsSpanTheNodes) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  ChatUser ann("ann"), bob("bob");
  ASSERT_TRUE(ConnectAndSubscribe({{&ann, a1}, {&bob, a2}}, "global"));
  auto until = [&](auto done, double timeout = 5) { return ServeChatUntil({&ann, &bob}, done, timeout); };
  ann.chat.Publish("global", "hello from n1");
  bob.chat.Publish("global", "hello from n2");
  ASSERT_TRUE(until([&] { return ann.got.size() == 2 && bob.got.size() == 2; }));
  for (auto* seen : {&ann.got, &bob.got}) {
    EXPECT_NE(std::find(seen->begin(), seen->end(), "global ann: hello from n1"), seen->end());
    EXPECT_NE(std::find(seen->begin(), seen->end(), "global bob: hello from n2"), seen->end());
  }
  // Nothing arrives twice (a node does not take back its own messages).
  until([] { return false; }, 0.3);
  EXPECT_EQ(ann.got.size(), 2u);
  EXPECT_EQ(bob.got.size(), 2u);

  // A late subscriber on n2 gets the channel's history of the whole region.
  ChatUser cid("cid");
  ASSERT_TRUE(ConnectAndSubscribe({{&cid, a2}}, "global", 10));
  ASSERT_TRUE(ServeChatUntil(
      {&cid}, [&] { return cid.got.size() == 2; }, 5));
  std::sort(cid.got.begin(), cid.got.end());
  EXPECT_EQ(cid.got, (std::vector<std::string>{"global ann: hello from n1", "global bob: hello from n2"}));
}

// Sends a TicketJoin straight over the wire; returns the join's outcome.
struct TicketOutcome {
  bool joined = false;
  // Stays Ok when no answer comes, so a timeout shows in `message` and not in the code.
  ErrorCode code = ErrorCode::Ok;
  std::string message;
};
// Speaks the protocol by hand to present any ticket text under any nickname, which a normal client
// would not do. The steps follow the server: Hello once connected, TicketJoin after Welcome, then
// the first JoinedRoom or JoinFailed decides. Other messages are ignored, and after 5 s the
// outcome is "no answer".
TicketOutcome PresentTicket(const std::string& address, const std::string& nickname, const std::string& ticket) {
  TicketOutcome out;
  auto t = EnetTransportFactory()(address);
  if (!t) return out;
  bool welcomed = false;
  for (const double end = Seconds() + 5; Seconds() < end;) {
    TransportEvent ev;
    while (t->Poll(ev)) {
      if (ev.kind == TransportEvent::Kind::Connected)
        t->Send(Channel::Reliable, Encode(Hello{.version = "0.1", .nickname = nickname, .region = "eu"}));
      if (ev.kind != TransportEvent::Kind::Received || ev.channel != Channel::Reliable) continue;
      ServerMessage m = DecodeServerMessage(ev.data);
      // The flag lets the ticket go out only once. A second copy could be refused as already used
      // and hide the true result.
      if (std::holds_alternative<Welcome>(m) && !welcomed) {
        welcomed = true;
        t->Send(Channel::Reliable, Encode(TicketJoin{.ticket = ticket, .options = {}}));
      } else if (std::holds_alternative<JoinedRoom>(m)) {
        out.joined = true;
        return out;
      } else if (auto* f = std::get_if<JoinFailed>(&m)) {
        out.code = f->code;
        out.message = f->message;
        return out;
      }
    }
    // Sends out what the handlers above have queued before the loop sleeps.
    t->Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out.message = "no answer";
  return out;
}

TEST_F(Cluster, ForgedExpiredMisdirectedAndReusedTicketsAreRefused) {
  const std::string a1 = StartNode("n1");
  Player& ann = Join(a1, "ann");
  Host(ann, "vault", 8);
  ASSERT_EQ(NodeOf("vault"), "n1");
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  auto ticket = [&](const std::string& node, const std::string& nickname, double expires,
                    const std::string& address = "127.0.0.1") {
    return key_.Issue(cluster::Ticket{.op = Op::JoinRoom,
                                      .room = "vault",
                                      .node = node,
                                      .nickname = nickname,
                                      .version = "0.1",
                                      .expires = expires,
                                      .id = cluster::NewTicketId(),
                                      .address = address});
  };
  cluster::TicketKey foreign;
  foreign.SetForTest("a key that is not the cluster's, but long enough");
  struct Case {
    const char* what;
    std::string ticket;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"garbage", "not-a-ticket", "ticket not valid"},
      {"forged",
       foreign.Issue(cluster::Ticket{.op = Op::JoinRoom,
                                     .room = "vault",
                                     .node = "n1",
                                     .nickname = "eve",
                                     .version = "0.1",
                                     .expires = now + 60,
                                     .id = "x",
                                     .address = "127.0.0.1"}),
       "ticket not valid"},
      {"expired", ticket("n1", "eve", now - 1), "ticket expired"},
      {"for another node", ticket("n2", "eve", now + 60), "ticket for another server"},
      {"for someone else", ticket("n1", "mallory", now + 60), "ticket issued to someone else"},
      // A ticket taken from its client is no use from another address.
      {"stolen", ticket("n1", "eve", now + 60, "198.51.100.23"), "ticket issued to someone else"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TicketOutcome o = PresentTicket(a1, "eve", c.ticket);
    EXPECT_FALSE(o.joined);
    EXPECT_EQ(o.code, ErrorCode::NotAllowed);
    EXPECT_EQ(o.message, c.reason);
  }
  const std::string good = ticket("n1", "eve", now + 60);
  EXPECT_TRUE(PresentTicket(a1, "eve", good).joined);
  const TicketOutcome again = PresentTicket(a1, "eve", good);
  EXPECT_FALSE(again.joined);
  EXPECT_EQ(again.message, "ticket already used");
}

}  // namespace
}  // namespace net
