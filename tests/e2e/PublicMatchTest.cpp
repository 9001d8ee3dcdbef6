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
  const std::vector<std::string> match = MatchOptions();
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
  for (auto& p : a[0].at("players")) {
    kills += p.at("kills").get<int>();
    deaths += p.at("deaths").get<int>();
  }
  EXPECT_LE(kills, deaths) << a[0].dump();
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

TEST_F(PublicMatchWithoutReferee, TheFirstPlayerIsTheMasterAndDrivesTheBots) {
  ASSERT_FALSE(content_.empty()) << "ARENA_CONTENT names no content folder";
  const std::vector<std::string> match = MatchOptions();
  Process& ann = Player("ann", match);
  ASSERT_TRUE(ann.WaitForLog("arena: in room", 15)) << ann.Log();
  Process& bob = Player("bob", match);
  EXPECT_EQ(ann.WaitForExit(150), 0) << ann.Log();
  EXPECT_EQ(bob.WaitForExit(30), 0) << bob.Log();
  const auto a = Lines("ann"), b = Lines("bob");
  ASSERT_EQ(a.size(), 1u) << ann.Log();
  ASSERT_EQ(b.size(), 1u) << bob.Log();
  EXPECT_EQ(a[0].at("master"), "ann");
  EXPECT_EQ(b[0].at("master"), "ann");
  EXPECT_GT(a[0].at("botsDrivenHere").get<int>(), 0);
  EXPECT_EQ(b[0].at("botsDrivenHere"), 0);
  EXPECT_EQ(Participants(a[0]), Participants(b[0]));
  EXPECT_EQ(a[0].at("rankings"), b[0].at("rankings"));
}
