// Two headless players find a public match on the real room service: they
// land in one room, bots fill it, the match plays to its end and both report
// the same participants and rankings. A player whose service goes away exits
// with an error instead of waiting.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "PlayersOnServer.h"
#include "support/DeadlyContent.h"
#include "support/ServerProcess.h"

namespace fs = std::filesystem;
using e2e::Participants;
using e2e::Process;

namespace {

// The deadly copy of ARENA_CONTENT (see DeadlyContent.h); empty without ARENA_CONTENT.
fs::path DeadlyContent(const fs::path& dir) {
  const char* env = std::getenv("ARENA_CONTENT");
  if (!env || !*env) return {};
  return test::DeadlyContent(env, dir);
}

constexpr int kGameLength = 20;

// The match's rules, for the players and the server's referees alike: with
// weapons that kill with one hit and never run dry, quick respawns without
// protection, the fiercest bots and sight over the whole map.
std::vector<std::string> MatchRules() {
  return {"--set", "online.startCreatingBotsAfter=1", "--set", "match.gameLength=" + std::to_string(kGameLength),
          "--set", "match.invulnerabilityDuration=0", "--set", "match.respawnTime=1",
          "--set", "bot.aggressiveness=10",           "--set", "bot.sightRange=100"};
}

class PublicMatch : public e2e::PlayersOnServer {
 protected:
  std::vector<std::string> ServerArgs() override {
    content_ = DeadlyContent(dir_);
    std::vector<std::string> args = MatchRules();
    if (!content_.empty()) args.insert(args.end(), {"--set", "referee.content=" + content_.string()});
    for (const std::string& a : extraServerArgs_) args.push_back(a);
    return args;
  }
  Process& Player(const std::string& name, std::vector<std::string> extra, const std::string& address = "") {
    extra.insert(extra.begin(), "--find-match");
    return PlayersOnServer::Player(name, std::move(extra), address);
  }
  // Both people on autopilot in a room of four, so everyone in the room fights.
  std::vector<std::string> MatchOptions() const {
    std::vector<std::string> o{
        "--matches", "1", "--autopilot", "--content", content_.string(), "--set", "online.requiredPlayers=4"};
    for (const std::string& a : MatchRules()) o.push_back(a);
    return o;
  }
  // Ann finds a match, then bob (once ann's room exists, so that he finds
  // it); both play it to its end. `a` and `b` take their reports.
  void AnnAndBobPlayOneMatch(nlohmann::json& a, nlohmann::json& b) {
    const std::vector<std::string> match = MatchOptions();
    Process& ann = Player("ann", match);
    ASSERT_TRUE(ann.WaitForLog("arena: in room", 15)) << ann.Log();
    Process& bob = Player("bob", match);
    EXPECT_EQ(ann.WaitForExit(150), 0) << ann.Log();
    EXPECT_EQ(bob.WaitForExit(30), 0) << bob.Log();
    const auto annLines = Lines("ann"), bobLines = Lines("bob");
    ASSERT_EQ(annLines.size(), 1u) << ann.Log();
    ASSERT_EQ(bobLines.size(), 1u) << bob.Log();
    a = annLines[0];
    b = bobLines[0];
  }

  fs::path content_;
  std::vector<std::string> extraServerArgs_;
};

// The same with the server's referee turned off: the room's first player is
// its master client.
class PublicMatchWithoutReferee : public PublicMatch {
 protected:
  PublicMatchWithoutReferee() { extraServerArgs_ = {"--set", "server.referee=false"}; }
};

}  // namespace

TEST_F(PublicMatch, TwoPlayersAndTwoBotsPlayOneMatchToItsEnd) {
  // The short match has kills (3 to 8 in 20 seconds over repeated runs).
  // That a match has kills is asserted where it is certain, in the seeded
  // in-process match (tests/sim/match/SeededMatchTest); real time here gives
  // no certainty, so this test asserts what holds in every run.
  ASSERT_FALSE(content_.empty()) << "ARENA_CONTENT names no content folder";
  nlohmann::json a, b;
  ASSERT_NO_FATAL_FAILURE(AnnAndBobPlayOneMatch(a, b));
  const auto people = Participants(a);
  EXPECT_EQ(people, Participants(b));
  ASSERT_EQ(people.size(), 4u);
  EXPECT_TRUE(people.count({"ann", false}) && people.count({"bob", false}));
  EXPECT_EQ(std::count_if(people.begin(), people.end(), [](auto& p) { return p.second; }), 2);
  EXPECT_EQ(a.at("rankings"), b.at("rankings"));
  std::set<std::string> ranked, named;
  for (auto& r : a.at("rankings")) ranked.insert(r.get<std::string>());
  for (auto& p : people) named.insert(p.first);
  EXPECT_EQ(ranked, named);
  EXPECT_EQ(a.at("map"), b.at("map"));
  for (const auto& [self, r] : {std::pair{"ann", a}, std::pair{"bob", b}}) {
    SCOPED_TRACE(self);
    int kills = -1;
    for (auto& p : r.at("players"))
      if (p.at("name") == self) kills = p.at("kills").get<int>();
    EXPECT_EQ(r.at("coinsEarned").get<int>(), 12 * kills);
    EXPECT_EQ(r.at("coinsTotal").get<int>(), r.at("coinsEarned").get<int>());  // a fresh data folder
    // The service's referee ran the match: no player's process drove a bot.
    EXPECT_EQ(r.at("master"), "referee");
    EXPECT_EQ(r.at("botsDrivenHere"), 0);
    EXPECT_GT(r.at("durationSeconds").get<double>(), kGameLength - 5.0);
    EXPECT_LE(r.at("durationSeconds").get<double>(), kGameLength + 1.0);
    // The game-over board shows every participant in the rankings' order
    // with the stats the report's records hold.
    const auto& board = r.at("gameOverBoard");
    ASSERT_EQ(board.size(), r.at("rankings").size());
    for (std::size_t i = 0; i < board.size(); ++i) {
      EXPECT_EQ(board[i].at("name"), r.at("rankings")[i]);
      for (auto& p : r.at("players"))
        if (p.at("name") == board[i].at("name")) {
          EXPECT_EQ(board[i].at("kills"), p.at("kills"));
          EXPECT_EQ(board[i].at("deaths"), p.at("deaths"));
          EXPECT_EQ(board[i].at("score").get<int>(), p.at("kills").get<int>() + p.at("otherScore").get<int>());
        }
    }
  }
  // Every kill is somebody's death (a suicide is a death without a kill).
  int kills = 0, deaths = 0;
  for (auto& p : a.at("players")) {
    kills += p.at("kills").get<int>();
    deaths += p.at("deaths").get<int>();
  }
  EXPECT_LE(kills, deaths) << a.dump();
}

// A player over WebSocket (the browser's wire, here from a desktop process)
// and a player over ENet find the same public match, play it with bots to
// its end and report the same match.
TEST_F(PublicMatch, AWebSocketPlayerAndAnEnetPlayerPlayOneMatchTogether) {
  ASSERT_FALSE(content_.empty()) << "ARENA_CONTENT names no content folder";
  ASSERT_FALSE(webAddress_.empty()) << server_->Log();
  const std::vector<std::string> match = MatchOptions();
  Process& ann = Player("ann", match, webAddress_);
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
  EXPECT_EQ(a[0].at("rankings"), b[0].at("rankings"));
  EXPECT_EQ(a[0].at("master"), "referee");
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

// The service dies in the middle of a match and comes back on its port. A
// window stays open: the game tries to go back into the match, learns the
// match is gone (the new service never had it) and plays on from the menu.
// Headless, the run ends with an error.
TEST_F(PublicMatch, AWindowWhoseServiceRestartsInAMatchPlaysOnFromTheMenu) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::vector<std::string> quick{"--set", "online.requiredPlayers=2",
                                       "--set", "online.startCreatingBotsAfter=0.5",
                                       "--set", "online.reconnectFirstAfter=1"};
  // The window ends by itself after its frames (half a minute at 60 per second).
  std::vector<std::string> window{"-a",
                                  "-s",
                                  "-screen 0 1280x720x24",
                                  ARENA_PATH,
                                  "--frames",
                                  "1800",
                                  "--server",
                                  address_,
                                  "--find-match",
                                  "--name",
                                  "win",
                                  "--data-dir",
                                  (dir_ / "win").string()};
  window.insert(window.end(), quick.begin(), quick.end());
  players_.push_back(std::make_unique<Process>("/usr/bin/xvfb-run", window, dir_ / "win.log"));
  Process& win = *players_.back();
  Process& ann = Player("ann", quick);
  ASSERT_TRUE(win.WaitForLog("arena: the match has started", 30)) << win.Log();
  ASSERT_TRUE(ann.WaitForLog("arena: the match has started", 30)) << ann.Log();
  server_->Kill();
  for (Process* p : {&win, &ann}) ASSERT_TRUE(p->WaitForLog("lost the room service in the match", 40)) << p->Log();
  const std::string port = address_.substr(address_.find(':') + 1);
  Process again(ARENA_SERVER_PATH, {"--port", port, "--bind", "127.0.0.1"}, dir_ / "server-again.log");
  ASSERT_TRUE(again.WaitForLog("UDP port ", 5)) << again.Log();
  for (Process* p : {&win, &ann}) {
    ASSERT_TRUE(p->WaitForLog("could not go back into the match", 30)) << p->Log();
    EXPECT_NE(p->Log().find("cannot go back to the match"), std::string::npos) << p->Log();
  }
  EXPECT_EQ(ann.WaitForExit(10), 3) << ann.Log();
  // The window presses find match again on the service that came back.
  auto inRoomAgain = [&] {
    const std::string log = win.Log();
    const std::size_t back = log.find("arena: back in the menu");
    return back != std::string::npos && log.find("arena: in room", back) != std::string::npos;
  };
  for (const double end = test::Seconds() + 15; !inRoomAgain() && test::Seconds() < end;) win.WaitForExit(0.2);
  EXPECT_TRUE(inRoomAgain()) << win.Log();
  EXPECT_EQ(win.WaitForExit(0.5), -1) << "the window stays open: " << win.Log();
  EXPECT_EQ(win.WaitForExit(60), 0) << win.Log();
}

TEST_F(PublicMatchWithoutReferee, TheFirstPlayerIsTheMasterAndDrivesTheBots) {
  ASSERT_FALSE(content_.empty()) << "ARENA_CONTENT names no content folder";
  nlohmann::json a, b;
  ASSERT_NO_FATAL_FAILURE(AnnAndBobPlayOneMatch(a, b));
  EXPECT_EQ(a.at("master"), "ann");
  EXPECT_EQ(b.at("master"), "ann");
  EXPECT_GT(a.at("botsDrivenHere").get<int>(), 0);
  EXPECT_EQ(b.at("botsDrivenHere"), 0);
  EXPECT_EQ(Participants(a), Participants(b));
  EXPECT_EQ(a.at("rankings"), b.at("rankings"));
}
