// The cluster under the faults a host meets: a node paused past its expiry,
// Redis slow, full or away, nodes that share an id, secrets others can read,
// clients that take slots and never come, a burst of finders over several
// nodes; and what a host watches: the status endpoint and the drain.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <set>

#include "ClusterFixture.h"
#include "net/ChatClient.h"

namespace net {
namespace {

// One HTTP GET to 127.0.0.1:`port`; the whole answer ("" when it cannot connect).
std::string HttpGet(std::uint16_t port, const std::string& path) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

using ClusterFaults = Cluster;

TEST_F(ClusterFaults, APausedNodeGetsNoNewRoomsAndComesBackWithAllItsRooms) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  Player& ann = Join(a2, "ann");
  Player& bob = Join(a1, "bob");
  Join(a1, "cid");
  ASSERT_TRUE(Reported("n1", 2));
  // n1 is the busier: ann's room stays on n2.
  Host(ann, "kept", 4, {{"isInMatchmaking", false}});
  ASSERT_EQ(NodeOf("kept"), "n2");
  nodes_.at("n2")->Signal(SIGSTOP);
  // Past two heartbeats and the slack (0.9 s) n2 takes no new rooms; past its
  // expiry (1.5 s) its registration and rooms are gone.
  ASSERT_TRUE(Until([&] { return Redis({"EXISTS", "arena:eu:node:n2"}).integer == 0; }, 5));
  for (int i = 0; i < 4; ++i) {
    const std::string name = "while-paused-" + std::to_string(i);
    Host(bob, name, 4, {{"isInMatchmaking", false}});
    EXPECT_EQ(NodeOf(name), "n1") << name;
    bob.client.LeaveRoom();
    ASSERT_TRUE(Until([&] { return bob.client.IsConnectedAndReady() && !bob.client.InRoom(); }));
  }
  nodes_.at("n2")->Signal(SIGCONT);
  // Back, n2 registers again with the room it kept all along.
  ASSERT_TRUE(Until([&] { return NodeOf("kept") == "n2"; }, 5));
  EXPECT_TRUE(nodes_.at("n2")->WaitFor("registered again as node n2 with 1 rooms")) << nodes_.at("n2")->output;
  ASSERT_TRUE(bob.client.JoinRoom("kept"));
  EXPECT_TRUE(Until([&] { return bob.client.InRoom() && bob.client.CurrentRoom()->name == "kept"; }));
}

TEST_F(ClusterFaults, AClientSentToANodeThatJustStoppedComesBackAndTriesAgain) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  ClientSettings settings = Player::Settings(a1);
  settings.redirectTimeout = 1;
  players_.push_back(std::make_unique<Player>(settings));
  Player& ann = *players_.back();
  ASSERT_TRUE(ann.client.Connect("0.1", "ann", "eu"));
  ASSERT_TRUE(Until([&] { return ann.client.IsConnectedAndReady(); }));
  Join(a1, "idle-1");
  Join(a1, "idle-2");
  ASSERT_TRUE(Reported("n1", 3));
  // n2 is idle and its heartbeat fresh when it stops: the room is placed there.
  nodes_.at("n2")->Signal(SIGSTOP);
  RoomOptions o;
  o.maxPlayers = 4;
  ASSERT_TRUE(ann.client.CreateRoom("first-try", o));
  ASSERT_TRUE(Until([&] { return !ann.log.Starting("create-failed").empty(); }, 5));
  EXPECT_EQ(ann.log.lastError, ErrorCode::NotReady);
  EXPECT_FALSE(ann.log.Saw("disconnected")) << "back on n1, not disconnected";
  ASSERT_TRUE(Until([&] { return ann.client.IsConnectedAndReady(); }));
  // Once n2's heartbeat is stale, the next try stays on n1.
  Until([] { return false; }, 1.0);
  ASSERT_TRUE(ann.client.CreateRoom("second-try", o));
  ASSERT_TRUE(Until([&] { return ann.client.InRoom(); }));
  EXPECT_EQ(NodeOf("second-try"), "n1");
  nodes_.at("n2")->Signal(SIGCONT);
}

TEST_F(ClusterFaults, FindersOnThreeNodesAtOnceFillRoomsInsteadOfMakingOneEach) {
  const std::vector<std::string> addresses{StartNode("n1"), StartNode("n2"), StartNode("n3")};
  std::vector<Player*> finders;
  for (int i = 0; i < 50; ++i) finders.push_back(&Join(addresses[i % 3], "f" + std::to_string(i)));
  RoomOptions o;
  o.maxPlayers = 6;
  o.initial = {{"mode", "brawl"}};
  o.listed = {"mode"};
  for (Player* f : finders) ASSERT_TRUE(f->client.JoinRandomOrCreateRoom({{"mode", "brawl"}}, 6, "", o));
  // Settled: everyone in a room, and every room holding the finders that say they are in it.
  // A finder whose search failed (a node slow to answer on a loaded machine) searches again.
  std::map<std::string, std::size_t> rooms;
  ASSERT_TRUE(Until([&] {
    rooms.clear();
    bool all = true;
    for (Player* f : finders)
      if (!f->client.InRoom()) {
        all = false;
        if (f->client.State() == ClientState::Ready) f->client.JoinRandomOrCreateRoom({{"mode", "brawl"}}, 6, "", o);
      }
    if (!all) return false;
    for (Player* f : finders) {
      ++rooms[f->client.CurrentRoom()->name];
    }
    for (Player* f : finders)
      if (f->client.CurrentRoom()->PlayerCount() != rooms[f->client.CurrentRoom()->name]) return false;
    return true;
  }));
  // 50 finders, rooms of 6: eight full rooms and one of two, as on one node.
  std::multiset<std::size_t> sizes;
  for (const auto& [name, count] : rooms) sizes.insert(count);
  EXPECT_EQ(sizes, (std::multiset<std::size_t>{2, 6, 6, 6, 6, 6, 6, 6, 6}));
}

TEST_F(ClusterFaults, AClientThatNeverFollowsItsRedirectHoldsOneSlotBriefly) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  Player& host = Join(a1, "host");
  Host(host, "duel", 2, {{"isInMatchmaking", false}});
  const std::string hostNode = NodeOf("duel");
  const std::string other = hostNode == "n1" ? a2 : a1;
  // A client on the other node asks again and again and never goes.
  auto t = EnetTransportFactory()(other);
  ASSERT_TRUE(t);
  int redirects = 0;
  bool welcomed = false;
  for (const double end = Seconds() + 3; Seconds() < end && redirects < 5;) {
    TransportEvent ev;
    while (t->Poll(ev)) {
      if (ev.kind == TransportEvent::Kind::Connected)
        t->Send(Channel::Reliable, Encode(Hello{.version = "0.1", .nickname = "hog", .region = "eu"}));
      if (ev.kind != TransportEvent::Kind::Received || ev.channel != Channel::Reliable) continue;
      ServerMessage m = DecodeServerMessage(ev.data);
      if (std::holds_alternative<Welcome>(m) && !welcomed) welcomed = true;
      else if (std::holds_alternative<Redirect>(m)) ++redirects;
      else continue;
      t->Send(Channel::Reliable, Encode(JoinRoom{.name = "duel"}));
    }
    t->Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // At most one slot for the one client, however often it asked (it may be
  // back already when the asking took over a second).
  EXPECT_LE(Redis({"ZCARD", "arena:eu:res:duel"}).integer, 1) << "one slot held for one client";
  // The slot comes back within a second, while the hog is still connected.
  Player& guest = Join(other, "guest");
  ASSERT_TRUE(Until(
      [&] {
        if (guest.client.InRoom()) return true;
        if (guest.client.State() == ClientState::Ready) guest.client.JoinRoom("duel");
        return false;
      },
      5));
  EXPECT_EQ(guest.client.CurrentRoom()->name, "duel");
  t->Poll(*std::make_unique<TransportEvent>());
}

TEST_F(ClusterFaults, RedisOutOfMemoryIsNamedAndRoomsAreStillMadeHere) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  Player& ann = Join(a1, "ann");
  Host(ann, "before", 4, {{"isInMatchmaking", false}});
  const std::string elsewhere = NodeOf("before") == "n1" ? a2 : a1;
  Player& bob = Join(elsewhere, "bob");
  Player& cid = Join(a1, "cid");
  Redis({"CONFIG", "SET", "maxmemory-policy", "noeviction"});
  Redis({"CONFIG", "SET", "maxmemory", "1"});
  // A creation is not "name taken": the room is made on the node asked.
  Host(cid, "", 4, {{"isInMatchmaking", false}});
  EXPECT_FALSE(cid.log.Saw("name taken"));
  auto& node = *nodes_.at("n1");
  EXPECT_TRUE(node.WaitFor("Redis refused a request: OOM")) << node.output;
  // A join across nodes gets in (Redis lets a reservation through at its
  // limit) or says what is wrong; never that the room is missing.
  ASSERT_TRUE(bob.client.JoinRoom("before"));
  ASSERT_TRUE(Until([&] { return bob.client.InRoom() || !bob.log.Starting("join-failed").empty(); }));
  if (!bob.client.InRoom()) {
    EXPECT_EQ(bob.log.lastError, ErrorCode::DirectoryUnavailable);
    EXPECT_NE(bob.log.lastMessage.find("out of memory"), std::string::npos) << bob.log.lastMessage;
  }
  Redis({"CONFIG", "SET", "maxmemory", "0"});
  EXPECT_TRUE(node.WaitFor("Redis takes requests again")) << node.output;
}

TEST_F(ClusterFaults, ARoomCounterThatStartedOverSkipsLivingRooms) {
  const std::string a1 = StartNode("n1");
  Player& ann = Join(a1, "ann");
  Host(ann, "", 4);
  const std::string first = ann.client.CurrentRoom()->name;
  // As after a Redis restart: the counter starts over while the room lives.
  Redis({"SET", "arena:eu:seq", "0"});
  Player& bob = Join(a1, "bob");
  Host(bob, "", 4);
  EXPECT_NE(bob.client.CurrentRoom()->name, first);
  EXPECT_FALSE(bob.log.Saw("name taken"));
}

TEST_F(ClusterFaults, ASecondNodeWithTheSameIdStopsAndLeavesTheFirstAlone) {
  const std::string a1 = StartNode("n1");
  Player& ann = Join(a1, "ann");
  Host(ann, "home", 4, {{"isInMatchmaking", false}});
  auto twin = Launch("n1");
  EXPECT_EQ(twin->Wait(10), 2) << twin->output;
  EXPECT_NE(twin->output.find("another node runs with --node-id n1"), std::string::npos) << twin->output;
  // The first node's registration and rooms are untouched.
  EXPECT_EQ(NodeOf("home"), "n1");
  EXPECT_EQ(Redis({"HEXISTS", "arena:eu:rooms:n1", "home"}).integer, 1);
}

TEST_F(ClusterFaults, ANodeRestartedAfterACrashTakesItsIdBack) {
  StartNode("n1");
  nodes_.at("n1")->Stop(SIGKILL);
  // The dead node's hold on the id lasts until its entry expires (1.5 s).
  auto again = Launch("n1");
  EXPECT_TRUE(again->WaitFor("waiting for it to expire")) << again->output;
  EXPECT_TRUE(again->WaitFor("cluster: joined", 5)) << again->output;
  EXPECT_EQ(again->output.find("held by another running node"), std::string::npos) << again->output;
}

TEST_F(ClusterFaults, ANodeStartedBeforeRedisJoinsOnceRedisAnswers) {
  redis_.Stop();
  auto node = Launch("n1");
  EXPECT_TRUE(node->WaitFor("room directory unreachable")) << node->output;
  ASSERT_TRUE(redis_.Start());
  EXPECT_TRUE(node->WaitFor("cluster: joined", 10)) << node->output;
  EXPECT_TRUE(Until([&] { return Redis({"SISMEMBER", "arena:eu:nodes", "n1"}).integer == 1; }, 5));
}

TEST_F(ClusterFaults, SecretsOthersCanReadAreRefused) {
  chmod(keyFile_.c_str(), 0644);
  auto node = Launch("n1");
  EXPECT_EQ(node->Wait(10), 2);
  EXPECT_NE(node->output.find("can be read by other users"), std::string::npos) << node->output;
}

TEST_F(ClusterFaults, ChatWrittenWhileRedisIsAwayArrivesOnceItIsBack) {
  const std::string a1 = StartNode("n1"), a2 = StartNode("n2");
  ChatUser ann("ann"), bob("bob");
  ASSERT_TRUE(ConnectAndSubscribe({{&ann, a1}, {&bob, a2}}, "global"));
  auto until = [&](auto done, double timeout = 10) { return ServeChatUntil({&ann, &bob}, done, timeout); };
  redis_.Stop();
  ann.chat.Publish("global", "said while the directory was away");
  until([] { return false; }, 0.3);
  EXPECT_TRUE(bob.got.empty());
  ASSERT_TRUE(redis_.Start());
  ASSERT_TRUE(until([&] { return !bob.got.empty(); }));
  EXPECT_EQ(bob.got, std::vector<std::string>{"global ann: said while the directory was away"});
  until([] { return false; }, 0.3);
  EXPECT_EQ(bob.got.size(), 1u) << "once";
}

TEST_F(ClusterFaults, ARoomPlaysOnWhileRedisSleepsAndTheNodeSaysSoOnce) {
  const std::uint16_t statusPort = test::FreeTcpPort();
  const std::string a1 = StartNode("n1", {"--status-port", std::to_string(statusPort)});
  Player& ann = Join(a1, "ann");
  Host(ann, "calm", 4);
  // Redis answers nobody for 2 s; the room's messages go on meanwhile.
  ASSERT_EQ(Redis({"CLIENT", "PAUSE", "2000", "ALL"}).str, "OK");
  const double wakes = Seconds() + 2;
  Until([] { return false; }, 0.6);  // past a request's timeout (250 ms)
  ann.client.SetRoomProperties({{"round", std::int32_t{7}}});
  EXPECT_TRUE(Until([&] { return Has(ann.client.RoomProperties(), "round"); }));
  EXPECT_LT(Seconds(), wakes) << "the node answered only once Redis did";
  const std::string health = HttpGet(statusPort, "/health");
  EXPECT_NE(health.find("directory: unreachable"), std::string::npos) << health;
  auto& node = *nodes_.at("n1");
  EXPECT_TRUE(node.WaitFor("room directory reachable again", 10)) << node.output;
  const std::string log = node.output;
  std::size_t warnings = 0;
  for (auto at = log.find("room directory unreachable"); at != std::string::npos;
       at = log.find("room directory unreachable", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << log;
}

TEST_F(ClusterFaults, StatusEndpointAndDrain) {
  const std::uint16_t statusPort = test::FreeTcpPort();
  const std::string a1 = StartNode("n1", {"--status-port", std::to_string(statusPort), "--drain-seconds", "30"});
  const std::string a2 = StartNode("n2");
  auto& node = *nodes_.at("n1");
  // Every log line starts with its UTC time.
  EXPECT_TRUE(std::regex_search(node.output, std::regex("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z info ")))
      << node.output;
  EXPECT_NE(HttpGet(statusPort, "/health").find("200 OK"), std::string::npos);
  EXPECT_NE(HttpGet(statusPort, "/ready").find("200 OK"), std::string::npos);
  EXPECT_NE(HttpGet(statusPort, "/nothing").find("404"), std::string::npos);
  Player& ann = Join(a1, "ann");
  Join(a2, "idle-1");
  Join(a2, "idle-2");
  ASSERT_TRUE(Reported("n2", 2));
  // n2 is the busier: ann's room stays on n1.
  Host(ann, "last-match", 4, {{"isInMatchmaking", false}});
  ASSERT_EQ(NodeOf("last-match"), "n1");
  const std::string metrics = HttpGet(statusPort, "/metrics");
  for (const char* line : {"\narena_players_in_rooms 1\n", "\narena_rooms 1\n", "\narena_cluster_redis_up 1\n",
                           "\narena_cluster_nodes 2\n", "# TYPE arena_refusals_total counter\n"})
    EXPECT_NE(metrics.find(line), std::string::npos) << line << metrics;

  // SIGTERM: the match plays on, the node is not ready, new rooms go elsewhere.
  node.Signal(SIGTERM);
  ASSERT_TRUE(node.WaitFor("draining")) << node.output;
  EXPECT_NE(HttpGet(statusPort, "/ready").find("503"), std::string::npos);
  ann.client.SetRoomProperties({{"still", true}});
  EXPECT_TRUE(Until([&] { return Has(ann.client.RoomProperties(), "still"); }));
  Player& bob = Join(a1, "bob");
  Until([] { return false; }, 0.5);  // n1's next heartbeat says it drains
  Host(bob, "after", 4, {{"isInMatchmaking", false}});
  EXPECT_EQ(NodeOf("after"), "n2");
  // The last player leaves: the node says goodbye and ends.
  ann.client.LeaveRoom();
  EXPECT_EQ(node.Wait(10), 0) << node.output;
  EXPECT_NE(node.output.find("drained: no one is playing"), std::string::npos) << node.output;
}

}  // namespace
}  // namespace net
