// The view attached never changes the match: the same seeded bot match plays
// the same with the full match scene as with the simulation alone.
#include <gtest/gtest.h>

#include "scenes/DressedClient.h"
#include "sim/match/SeededMatch.h"

namespace {

TEST(SeededMatchViewTest, TheFullMatchScenePlaysTheSameSeededMatchAsTheSimulationAlone) {
  test::SeededMatchOptions options;
  options.seed = 7;
  const test::SeededOutcome alone = test::PlaySeededMatch(options);
  options.scene = test::RegisterDressedScene;
  const test::SeededOutcome dressed = test::PlaySeededMatch(options);
  ASSERT_TRUE(alone.over && dressed.over);
  EXPECT_FALSE(alone.viewListened);
  EXPECT_TRUE(dressed.viewListened) << "the view follows the character events";
  ASSERT_FALSE(alone.rankings.empty());
  EXPECT_EQ(alone.rankings, dressed.rankings);
  EXPECT_EQ(alone.roster, dressed.roster);
  EXPECT_EQ(alone.published, dressed.published);
  EXPECT_EQ(alone.hits, dressed.hits);
}

}  // namespace
