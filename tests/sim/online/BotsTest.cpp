#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "sim/online/MenuFixture.h"
#include "sim/room/RoomKeys.h"

using Morvet::Connector;
using test::MenuFixture;

namespace {

// Splits "Nova123" into the stem and the number (-1 without one).
std::pair<std::string, long> StemAndNumber(const std::string& name) {
  std::size_t i = name.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
  return {name.substr(0, i), i == name.size() ? -1 : std::stol(name.substr(i))};
}

}  // namespace

TEST(Bots, ArraysRoundTripInOrderAndToleratesShortArrays) {
  std::vector<Connector::Bot> bots{{"Ace", {3, 1, 2}, 2, -1, 6}, {"Nova77", {0, 0, 0}, 0, 4, 0}};
  const net::Properties room = Morvet::BotArrays(bots);
  EXPECT_EQ(Morvet::ReadVec3s(room, "botScores")[0], (net::Vec3{3, 1, 2}));
  EXPECT_EQ(Morvet::BotsFromRoom(room), bots);
  EXPECT_TRUE(Morvet::BotsFromRoom({{"botHats", std::vector<std::int32_t>{1}}}).empty());  // no names: no bots
  net::Properties shortened = room;
  shortened["botWeapons"] = std::vector<std::int32_t>{5};
  auto read = Morvet::BotsFromRoom(shortened);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].weapon, 5);
  EXPECT_EQ(read[1].weapon, 0);
}

TEST(Bots, AChainAddsValidBotsWithRisingNumbersAtTheConfiguredPace) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann", [](Connector& c) { c.requiredPlayers = 64; });
  Connector& c = *MenuFixture::Con(a);
  std::vector<double> announced;
  c.FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  const double joinedAt = f.h.clock().RealSeconds();
  std::size_t seen = 0;
  f.RunFor(80, [&] {
    if (c.curBots.size() != seen) {
      seen = c.curBots.size();
      announced.push_back(f.h.clock().RealSeconds() - joinedAt);
    }
    return seen >= 40;
  });
  ASSERT_EQ(seen, 40u);
  // First bot after 2 s plus one gap of 1-2 s; each next after another gap.
  EXPECT_GE(announced[0], 2 + 1 - 0.1);
  EXPECT_LE(announced[0], 2 + 2 + 0.1);
  for (std::size_t i = 1; i < announced.size(); ++i) {
    EXPECT_GE(announced[i] - announced[i - 1], 1 - 0.1);
    EXPECT_LE(announced[i] - announced[i - 1], 2 + 0.1);
  }
  f.h.Step(3);
  const auto published = c.GetBotList();
  EXPECT_EQ(published, c.curBots);
  long lastNumber = -1;
  int numbered = 0;
  std::set<std::string> names{"ann"};
  for (const Connector::Bot& b : published) {
    EXPECT_TRUE(names.insert(b.name).second) << b.name << " is shown twice in the room";
    auto [stem, number] = StemAndNumber(b.name);
    EXPECT_TRUE(stem == "Ace" || stem == "Nova") << b.name;
    if (number >= 0) {
      ++numbered;
      // Each step adds 0..99 to the running number; a name in use raises it by one.
      EXPECT_GE(number, lastNumber) << b.name;
      lastNumber = number;
    }
    EXPECT_TRUE(b.characterUsing >= 0 && b.characterUsing < 3) << b.characterUsing;
    EXPECT_TRUE(b.hat >= -1 && b.hat < 5) << b.hat;
    EXPECT_TRUE(b.weapon >= 0 && b.weapon <= 6) << b.weapon;
    EXPECT_EQ(b.scores, (platform::Vec3{0, 0, 0}));
  }
  // Two stems: only the first two bots can go without a number.
  EXPECT_GE(numbered, 38);
}

TEST(Bots, ABotNameIsFreeInTheRoom) {
  const std::vector<std::string> stems{"Ace", "Nova", "Rook"};
  struct Case {
    int drawn;
    bool numbered;
    int number;
    std::set<std::string> used;
    std::string expected;
  } cases[] = {
      {1, false, 7, {}, "Nova"},                                // the drawn stem when free
      {1, true, 7, {}, "Nova7"},                                // a numbered draw keeps its number
      {1, false, 7, {"Nova", "Tester"}, "Rook"},                // the next free stem
      {2, false, 7, {"Rook"}, "Ace"},                           // wrapping round the stems
      {0, false, 7, {"Ace", "Nova", "Rook"}, "Ace7"},           // every stem taken: a number
      {0, false, 7, {"Ace", "Nova", "Rook", "Ace7"}, "Nova7"},  // another stem with that number
      {2, true, 7, {"Ace7", "Nova7", "Rook7"}, "Rook8"},        // then the number rises
      {1, true, 7, {"Nova"}, "Rook7"},                          // a numbered draw takes a free stem
      {1, false, 7, {"Nova898"}, "Rook"},                       // a numbered name holds its stem
      {0, false, 7, {"Ace", "Nova4803"}, "Rook"},               // the only stem nobody shows
      {1, false, 7, {"Novak", "Nova-2"}, "Nova"},               // a longer name is not the stem
  };
  for (const Case& c : cases)
    EXPECT_EQ(Morvet::UniqueBotName(stems, c.drawn, c.numbered, c.number, c.used), c.expected)
        << "drawn " << c.drawn << (c.numbered ? " numbered" : "");
}

TEST(Bots, WithoutCreateBotsAPublicRoomWaitsForPeople) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann", [](Connector& c) { c.createBots = false; });
  MenuFixture::Con(a)->FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  f.h.RunFor(20);
  EXPECT_FALSE(net::Has(a.client->RoomProperties(), "botNames"));
  EXPECT_EQ(MenuFixture::Con(a)->totalPlayerCount, 1);
}

// The master leaves while bots are being added: the new master goes on from
// the published bots after one gap (bots exist) or after the start delay (none yet).
TEST(Bots, ANewMasterTakesOverBotCreation) {
  for (bool botsExist : {true, false}) {
    SCOPED_TRACE(botsExist ? "bots exist" : "no bot yet");
    MenuFixture f;
    auto setup = [](Connector& c) {
      c.requiredPlayers = 10;
      c.startCreatingBotsAfter = 6;
      c.minBotCreationTime = 3;
      c.maxBotCreationTime = 4;
    };
    auto& a = f.AddInLobby("ann", setup);
    auto& b = f.AddInLobby("bob", setup);
    Connector& ca = *MenuFixture::Con(a);
    Connector& cb = *MenuFixture::Con(b);
    ca.FindMatch();
    ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
    cb.FindMatch();
    ASSERT_TRUE(f.RunFor(2, [&] { return b.client->InRoom(); }));
    if (botsExist) {
      ASSERT_TRUE(f.RunFor(20, [&] { return ca.curBots.size() == 2; }));
    }
    f.h.Step(3);
    const auto before = cb.GetBotList();
    ca.CancelMatchmaking();
    ASSERT_TRUE(f.RunFor(2, [&] { return b.client->IsMasterClient(); }));
    const double tookOver = f.h.clock().RealSeconds();
    ASSERT_TRUE(f.RunFor(20, [&] { return cb.GetBotList().size() == before.size() + 1; }));
    const double waited = f.h.clock().RealSeconds() - tookOver;
    // Bots exist: one gap to start the chain, then one gap to the bot (6-8 s).
    // None: the start delay, then one gap (9-10 s).
    EXPECT_GE(waited, botsExist ? 6 - 0.2 : 9 - 0.2);
    EXPECT_LE(waited, botsExist ? 8 + 0.2 : 10 + 0.2);
    const auto after = cb.GetBotList();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));  // earlier bots unchanged
  }
}
