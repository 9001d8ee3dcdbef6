// Two headless players meet in a custom game on the real room service: one
// creates a game of two without bots and greets, the other joins it by name
// from the lobby and answers; the owner starts, the match plays to its end and
// both reports say custom, list the same people and rankings, and hold the
// chat they saw. The host is not the master client: the service's referee is,
// and starts when the host asks.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PlayersOnServer.h"

using e2e::Participants;
using e2e::Process;

namespace {

// The server's referees play the match by the same length as the players.
class CustomGame : public e2e::PlayersOnServer {
 protected:
  std::vector<std::string> ServerArgs() override { return {"--set", "match.gameLength=12"}; }
};

// The (from, text) pairs of a report's chat.
std::vector<std::pair<std::string, std::string>> Chat(const nlohmann::json& report) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& l : report.at("chat")) out.emplace_back(l.at("from").get<std::string>(), l.at("text").get<std::string>());
  return out;
}

bool Holds(const std::vector<std::pair<std::string, std::string>>& chat, const std::string& from,
           const std::string& text) {
  return std::find(chat.begin(), chat.end(), std::pair{from, text}) != chat.end();
}

}  // namespace

TEST_F(CustomGame, TwoPlayersMeetByNameChatAndPlayOneMatch) {
  const std::vector<std::string> match{"--matches", "1", "--autopilot", "--set", "match.gameLength=12"};
  std::vector<std::string> host = match, guest = match;
  host.insert(host.end(), {"--create-game", "map=1,size=2,bots=false", "--say", "hello"});
  guest.insert(guest.end(), {"--join-game", "ann", "--say", "hi"});
  Process& ann = Player("ann", host);
  ASSERT_TRUE(ann.WaitForLog("arena: in room ann", 15)) << ann.Log();
  Process& bob = Player("bob", guest);
  EXPECT_EQ(ann.WaitForExit(100), 0) << ann.Log();
  EXPECT_EQ(bob.WaitForExit(30), 0) << bob.Log();

  const auto a = Lines("ann"), b = Lines("bob");
  ASSERT_EQ(a.size(), 1u) << ann.Log();
  ASSERT_EQ(b.size(), 1u) << bob.Log();
  for (const auto& r : {a[0], b[0]}) {
    EXPECT_TRUE(r.at("custom").get<bool>());
    EXPECT_EQ(r.at("map"), 1);
    // The host's start reached the service's referee, which ran the match.
    EXPECT_EQ(r.at("master"), "referee");
  }
  const std::set<std::pair<std::string, bool>> people{{"ann", false}, {"bob", false}};
  EXPECT_EQ(Participants(a[0]), people);
  EXPECT_EQ(Participants(b[0]), people);
  EXPECT_EQ(a[0].at("rankings"), b[0].at("rankings"));
  EXPECT_EQ(a[0].at("rankings").size(), 2u);

  // The host saw both lines and the guest's arrival; the guest got the
  // greeting from the channel's history and its own answer (a member's own
  // arrival is no notice on its own screen).
  const auto ca = Chat(a[0]), cb = Chat(b[0]);
  EXPECT_TRUE(Holds(ca, "ann", "hello") && Holds(ca, "bob", "hi") && Holds(ca, "", "bob joined the game.")) << a[0];
  EXPECT_TRUE(Holds(cb, "ann", "hello") && Holds(cb, "bob", "hi")) << b[0];
}
