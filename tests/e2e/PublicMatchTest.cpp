// Two headless players find a public match on the real room service: they
// land in one room, bots fill it, the match plays to its end and both report
// the same participants and rankings. A player whose service goes away exits
// with an error instead of waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

using Process = test::ChildProcess;

class PublicMatch : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("arena-e2e-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    server_ = std::make_unique<Process>(
        ARENA_SERVER_PATH, std::vector<std::string>{"--port", "0", "--bind", "127.0.0.1"}, dir_ / "server.log");
    ASSERT_TRUE(server_->WaitForLog("UDP port ", 5)) << server_->Log();
    const std::string log = server_->Log();
    address_ = "127.0.0.1:" + std::to_string(std::stoi(log.substr(log.find("UDP port ") + 9)));
  }
  void TearDown() override {
    players_.clear();
    server_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  Process& Player(const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--server",
                                  address_,     "--name",
                                  name,         "--find-match",
                                  "--data-dir", (dir_ / name).string(),
                                  "--seed",     std::to_string(players_.size() + 1),
                                  "--report",   Report(name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    players_.push_back(std::make_unique<Process>(ARENA_PATH, args, dir_ / (name + ".log")));
    return *players_.back();
  }
  fs::path Report(const std::string& name) const { return dir_ / (name + ".jsonl"); }

  std::vector<nlohmann::json> Lines(const std::string& name) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(Report(name));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  fs::path dir_;
  std::string address_;
  std::unique_ptr<Process> server_;
  std::vector<std::unique_ptr<Process>> players_;
};

std::set<std::pair<std::string, bool>> Participants(const nlohmann::json& report) {
  std::set<std::pair<std::string, bool>> out;
  for (auto& p : report.at("players")) out.insert({p.at("name").get<std::string>(), p.at("bot").get<bool>()});
  return out;
}

}  // namespace

TEST_F(PublicMatch, TwoPlayersAndTwoBotsPlayOneMatchToItsEnd) {
  // Both people play on autopilot, so everyone in the room fights; brisk bots
  // make a kill in a short match all but certain.
  const std::vector<std::string> match{"--matches",
                                       "1",
                                       "--autopilot",
                                       "--set",
                                       "online.requiredPlayers=4",
                                       "--set",
                                       "online.startCreatingBotsAfter=2",
                                       "--set",
                                       "match.gameLength=60",
                                       "--set",
                                       "bot.aggressiveness=6"};
  Process& ann = Player("ann", match);
  // Bob looks for a match once ann's room exists, so that he finds it.
  ASSERT_TRUE(ann.WaitForLog("arena: in room", 15)) << ann.Log();
  Process& bob = Player("bob", match);
  EXPECT_EQ(ann.WaitForExit(150), 0) << ann.Log();
  EXPECT_EQ(bob.WaitForExit(30), 0) << bob.Log();

  const auto a = Lines("ann"), b = Lines("bob");
  ASSERT_EQ(a.size(), 1u) << ann.Log();
  ASSERT_EQ(b.size(), 1u) << bob.Log();
  const auto people = Participants(a[0]);
  EXPECT_EQ(people, Participants(b[0]));
  ASSERT_EQ(people.size(), 4u);
  EXPECT_TRUE(people.count({"ann", false}) && people.count({"bob", false}));
  EXPECT_EQ(std::count_if(people.begin(), people.end(), [](auto& p) { return p.second; }), 2);
  EXPECT_EQ(a[0].at("rankings"), b[0].at("rankings"));
  std::set<std::string> ranked, named;
  for (auto& r : a[0].at("rankings")) ranked.insert(r.get<std::string>());
  for (auto& p : people) named.insert(p.first);
  EXPECT_EQ(ranked, named);
  EXPECT_EQ(a[0].at("map"), b[0].at("map"));
  for (const auto& [self, r] : {std::pair{"ann", a[0]}, std::pair{"bob", b[0]}}) {
    SCOPED_TRACE(self);
    int kills = -1;
    for (auto& p : r.at("players"))
      if (p.at("name") == self) kills = p.at("kills").get<int>();
    EXPECT_EQ(r.at("coinsEarned").get<int>(), 12 * kills);
    EXPECT_EQ(r.at("coinsTotal").get<int>(), r.at("coinsEarned").get<int>());  // a fresh data folder
    EXPECT_GT(r.at("durationSeconds").get<double>(), 55.0);
    EXPECT_LE(r.at("durationSeconds").get<double>(), 61.0);
  }
  // Someone has killed someone.
  int kills = 0;
  for (auto& p : a[0].at("players")) kills += p.at("kills").get<int>();
  EXPECT_GT(kills, 0) << a[0].dump();
}

TEST_F(PublicMatch, APlayerWhoseServiceGoesAwayExitsWithAnError) {
  Process& ann = Player("ann", {"--set", "online.requiredPlayers=4", "--set", "online.createBots=false"});
  ASSERT_TRUE(ann.WaitForLog("arena: in room", 15)) << ann.Log();
  server_->Kill();
  const int status = ann.WaitForExit(60);
  EXPECT_NE(status, -1) << "still running: " << ann.Log();
  EXPECT_NE(status, 0);
  EXPECT_NE(ann.Log().find("lost the room service"), std::string::npos) << ann.Log();
}
