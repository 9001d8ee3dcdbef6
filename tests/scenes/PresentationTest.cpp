// What is shown never changes the match: the same seeded bot match plays the
// same with the damage numbers on and off.
#include <gtest/gtest.h>

#include "platform/settings/Settings.h"
#include "scenes/DressedClient.h"
#include "sim/match/SeededMatch.h"

namespace {

test::SeededOutcome PlayBotMatch(bool damagePopups) {
  test::SeededMatchOptions options;
  options.seed = 5;
  options.gameLength = 20;
  options.deadly = false;
  options.scene = test::RegisterDressedScene;
  options.onClientMade = [damagePopups](test::MatchRoom::Peer& p) {
    p.context->Get<platform::Settings>().Set("match.damagePopups", damagePopups ? "true" : "false");
  };
  test::SeededOutcome out = test::PlaySeededMatch(options);
  EXPECT_TRUE(out.over);
  return out;
}

TEST(PresentationTest, DamageNumbersOnOrOffPlayTheSameSeededBotMatch) {
  const test::SeededOutcome on = PlayBotMatch(true);
  const test::SeededOutcome off = PlayBotMatch(false);
  ASSERT_GT(on.hits, 0) << "the bots hit nobody: the match shows no damage number to compare";
  EXPECT_FALSE(on.rankings.empty());
  EXPECT_EQ(on.hits, off.hits);
  EXPECT_EQ(on.rankings, off.rankings);
  EXPECT_EQ(on.roster, off.roster);
}

}  // namespace
