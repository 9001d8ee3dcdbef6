// Headless players on three arena-server nodes of one cluster (one Redis):
// public matches are found over the whole region, land on different nodes,
// and play to their ends with the same reports on both sides; a node killed
// mid-match ends only its own room.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/RedisServer.h"

namespace fs = std::filesystem;

namespace {

class ClusterMatch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(redis_.Running()) << redis_.Log();
    dir_ = fs::temp_directory_path() / ("arena-e2e-cluster-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    test::WriteSecret(dir_ / "cluster.key", "the secret of the test cluster, at least thirty-two bytes");
    for (const char* id : {"n1", "n2", "n3"}) {
      auto node = std::make_unique<test::ChildProcess>(
          ARENA_SERVER_PATH,
          std::vector<std::string>{"--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--cluster", redis_.Url(),
                                   "--node-id", id, "--public-address", "127.0.0.1", "--set",
                                   "cluster.keyFile=" + (dir_ / "cluster.key").string(), "--set",
                                   "cluster.heartbeat=0.2", "--log-level", "debug",
                                   // The referees' rules: the players' own.
                                   "--set", "online.createBots=false", "--set", "match.gameLength=20"},
          dir_ / (std::string(id) + ".log"));
      ASSERT_TRUE(node->WaitForLog("UDP port ", 5)) << node->Log();
      const std::string log = node->Log();
      addresses_[id] = "127.0.0.1:" + std::to_string(std::stoi(log.substr(log.find("UDP port ") + 9)));
      nodes_[id] = std::move(node);
    }
  }
  void TearDown() override {
    players_.clear();
    nodes_.clear();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // The node whose log shows `nickname` making a room there.
  std::string NodeOfRoomMadeBy(const std::string& nickname) const {
    for (const auto& [id, node] : nodes_)
      if (node->Log().find("created by " + nickname + "\n") != std::string::npos) return id;
    return {};
  }

  test::ChildProcess& Player(const std::string& name, const std::string& node, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless",
                                  "--server",
                                  addresses_.at(node),
                                  "--region",
                                  "eu",
                                  "--name",
                                  name,
                                  "--find-match",
                                  "--data-dir",
                                  (dir_ / name).string(),
                                  "--seed",
                                  std::to_string(players_.size() + 1),
                                  "--report",
                                  (dir_ / (name + ".jsonl")).string(),
                                  "--matches",
                                  "1",
                                  "--autopilot",
                                  "--set",
                                  "online.requiredPlayers=2",
                                  "--set",
                                  "online.createBots=false",
                                  "--set",
                                  "match.gameLength=20"};
    if (!extra.empty()) {
      // A custom game instead of a public match.
      std::erase(args, std::string("--find-match"));
      args.insert(args.end(), extra.begin(), extra.end());
    }
    players_[name] = std::make_unique<test::ChildProcess>(ARENA_PATH, args, dir_ / (name + ".log"));
    return *players_[name];
  }
  nlohmann::json Report(const std::string& name) const {
    std::ifstream in(dir_ / (name + ".jsonl"));
    std::string line;
    std::getline(in, line);
    return line.empty() ? nlohmann::json() : nlohmann::json::parse(line);
  }
  // The nodes whose logs show a room being made there.
  std::set<std::string> NodesWithRooms() const {
    std::set<std::string> out;
    for (const auto& [id, node] : nodes_)
      if (node->Log().find("created by") != std::string::npos) out.insert(id);
    return out;
  }

  test::RedisServer redis_;
  fs::path dir_;
  std::map<std::string, std::string> addresses_;
  std::map<std::string, std::unique_ptr<test::ChildProcess>> nodes_;
  std::map<std::string, std::unique_ptr<test::ChildProcess>> players_;
};

std::set<std::string> Names(const nlohmann::json& report) {
  std::set<std::string> out;
  for (auto& p : report.at("players")) out.insert(p.at("name").get<std::string>());
  return out;
}

TEST_F(ClusterMatch, PublicMatchesOverThreeNodesPlayToTheirEnds) {
  // ann and bob fill the first room (two people, no bots); cid and dan, who
  // come later on other nodes, get a room of their own on another node.
  test::ChildProcess& ann = Player("ann", "n1");
  ASSERT_TRUE(ann.WaitForLog("arena: in room", 20)) << ann.Log();
  test::ChildProcess& bob = Player("bob", "n2");
  ASSERT_TRUE(bob.WaitForLog("arena: in room", 20)) << bob.Log();
  test::ChildProcess& cid = Player("cid", "n3");
  ASSERT_TRUE(cid.WaitForLog("arena: in room", 20)) << cid.Log();
  test::ChildProcess& dan = Player("dan", "n1");
  for (auto* p : {&ann, &bob, &cid, &dan}) EXPECT_EQ(p->WaitForExit(90), 0) << p->Log();

  EXPECT_EQ(NodesWithRooms().size(), 2u) << "the two rooms are on two nodes";
  // Each room's referee ran on the node that holds the room.
  for (const char* maker : {"ann", "cid"}) {
    const std::string node = NodeOfRoomMadeBy(maker);
    ASSERT_FALSE(node.empty()) << maker;
    EXPECT_NE(nodes_.at(node)->Log().find("referee: refereeing room"), std::string::npos) << maker;
    EXPECT_EQ(Report(maker).at("master"), "referee") << maker;
  }
  for (const auto& [a, b] : {std::pair{"ann", "bob"}, std::pair{"cid", "dan"}}) {
    SCOPED_TRACE(std::string(a) + " and " + b);
    const nlohmann::json ra = Report(a), rb = Report(b);
    ASSERT_FALSE(ra.is_null());
    ASSERT_FALSE(rb.is_null());
    EXPECT_EQ(Names(ra), (std::set<std::string>{a, b}));
    EXPECT_EQ(Names(ra), Names(rb));
    EXPECT_EQ(ra.at("rankings"), rb.at("rankings"));
    EXPECT_EQ(ra.at("map"), rb.at("map"));
    EXPECT_EQ(ra.at("players"), rb.at("players"));
  }
}

TEST_F(ClusterMatch, ANodeKilledMidMatchEndsOnlyItsOwnRoom) {
  test::ChildProcess& ann = Player("ann", "n1");
  ASSERT_TRUE(ann.WaitForLog("arena: in room", 20)) << ann.Log();
  test::ChildProcess& bob = Player("bob", "n2");
  ASSERT_TRUE(bob.WaitForLog("arena: in room", 20)) << bob.Log();
  test::ChildProcess& cid = Player("cid", "n3");
  ASSERT_TRUE(cid.WaitForLog("arena: in room", 20)) << cid.Log();
  test::ChildProcess& dan = Player("dan", "n1");
  ASSERT_TRUE(dan.WaitForLog("arena: in room", 20)) << dan.Log();
  const std::string first = NodeOfRoomMadeBy("ann"), second = NodeOfRoomMadeBy("cid");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  ASSERT_NE(first, second);
  std::this_thread::sleep_for(std::chrono::seconds(8));  // past the preparation, into the match
  ASSERT_EQ(cid.WaitForExit(0), -1) << cid.Log();
  nodes_.at(second)->Kill();
  // cid and dan lose their service as on one node; ann and bob play on to the end.
  for (auto* p : {&cid, &dan}) {
    const int status = p->WaitForExit(60);
    EXPECT_NE(status, -1) << "still running: " << p->Log();
    EXPECT_NE(status, 0);
    EXPECT_NE(p->Log().find("lost the room service"), std::string::npos) << p->Log();
  }
  for (auto* p : {&ann, &bob}) EXPECT_EQ(p->WaitForExit(60), 0) << p->Log();
  EXPECT_EQ(Report("ann").at("rankings"), Report("bob").at("rankings"));
}

TEST_F(ClusterMatch, ACustomGameIsJoinedByNameFromAnotherNode) {
  test::ChildProcess& ann = Player("ann", "n1", {"--create-game", "map=1,size=2,bots=false", "--say", "hello"});
  ASSERT_TRUE(ann.WaitForLog("arena: in room ann", 20)) << ann.Log();
  const std::string home = NodeOfRoomMadeBy("ann");
  ASSERT_FALSE(home.empty());
  // bob looks for the game in the lobby of a node that does not hold it.
  test::ChildProcess& bob = Player("bob", home == "n2" ? "n3" : "n2", {"--join-game", "ann", "--say", "hi"});
  EXPECT_EQ(ann.WaitForExit(90), 0) << ann.Log();
  EXPECT_EQ(bob.WaitForExit(30), 0) << bob.Log();
  const nlohmann::json ra = Report("ann"), rb = Report("bob");
  ASSERT_FALSE(ra.is_null());
  ASSERT_FALSE(rb.is_null());
  for (const auto& r : {ra, rb}) {
    EXPECT_TRUE(r.at("custom").get<bool>());
    EXPECT_EQ(r.at("map"), 1);
    EXPECT_EQ(Names(r), (std::set<std::string>{"ann", "bob"}));
  }
  EXPECT_EQ(ra.at("rankings"), rb.at("rankings"));
  EXPECT_EQ(ra.at("players"), rb.at("players"));
  // The room's chat spans the nodes the two chat from: bob gets the greeting
  // from the region's history, ann gets the answer.
  for (const auto& r : {ra, rb}) {
    std::set<std::pair<std::string, std::string>> lines;
    for (auto& l : r.at("chat")) lines.insert({l.at("from").get<std::string>(), l.at("text").get<std::string>()});
    EXPECT_TRUE(lines.count({"ann", "hello"}) && lines.count({"bob", "hi"})) << r;
  }
}

}  // namespace
