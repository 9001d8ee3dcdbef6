// What is shown never changes the match: the same seeded bot match plays the
// same with the damage numbers on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/character/CharacterEvents.h"
#include "scenes/DressedRooms.h"

namespace {

using test::MatchRoom;

struct Outcome {
  std::vector<std::string> rankings;
  std::vector<std::string> stats;  // "name kills/deaths/other" per participant
  int hits = 0;                    // hurts seen on the person's client
};

Outcome PlayBotMatch(bool damagePopups) {
  test::HarnessOptions options = MatchRoom::Fast();
  options.link.seed = 5;
  test::DressedMatchRoom room(4, 20, options);
  room.onClientMade = [damagePopups](MatchRoom::Peer& p) {
    p.context->Get<platform::Settings>().Set("match.damagePopups", damagePopups ? "true" : "false");
  };
  auto& ann = room.Join("ann");
  room.AddBots(3);
  Outcome out;
  Morvet::CharacterEvents::Of(*ann.context).hurt.Add([&out](const Morvet::CharacterHurt&) { ++out.hits; });
  room.Start();
  EXPECT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 60));
  Morvet::GameManager* gm = MatchRoom::Gm(&ann);
  if (!gm) return out;
  out.rankings = gm->playerRankings;
  for (const auto& p : gm->GetPlayerList())
    out.stats.push_back(p->playerName + " " + std::to_string(p->kills) + "/" + std::to_string(p->deaths) + "/" +
                        std::to_string(p->otherScore));
  return out;
}

TEST(PresentationTest, DamageNumbersOnOrOffPlayTheSameSeededBotMatch) {
  const Outcome on = PlayBotMatch(true);
  const Outcome off = PlayBotMatch(false);
  ASSERT_GT(on.hits, 0) << "the bots hit nobody: the match shows no damage number to compare";
  EXPECT_FALSE(on.rankings.empty());
  EXPECT_EQ(on.hits, off.hits);
  EXPECT_EQ(on.rankings, off.rankings);
  EXPECT_EQ(on.stats, off.stats);
}

}  // namespace
