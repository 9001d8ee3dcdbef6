// A seeded bot match with nothing of the view linked plays to its end: the
// rankings list every participant by score, the published stats agree with
// the match's records, somebody scored, and the same seed plays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/match/SeededMatch.h"

namespace {

using test::SeededOutcome;
using test::Stats;

const Stats* Find(const std::vector<Stats>& list, const std::string& name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Stats& s) { return s.name == name; });
  return it == list.end() ? nullptr : &*it;
}

TEST(SeededMatchTest, ABotMatchWithNoViewPlaysToItsEndAndRanksEveryoneByScore) {
  test::SeededMatchOptions options;
  options.seed = 7;
  const SeededOutcome out = test::PlaySeededMatch(options);
  ASSERT_TRUE(out.over) << "the match never reached its game-over";
  EXPECT_FALSE(out.viewListened) << "nothing but the simulation runs here";
  ASSERT_EQ(out.roster.size(), 4u) << "ann and three bots";

  // Every participant once, best score first.
  ASSERT_EQ(out.rankings.size(), out.roster.size());
  std::vector<int> scores;
  for (const std::string& name : out.rankings) {
    const Stats* s = Find(out.roster, name);
    ASSERT_NE(s, nullptr) << name << " is ranked but not in the match";
    scores.push_back(s->Score());
  }
  EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend())) << ::testing::PrintToString(out.rankings);
  std::vector<std::string> ranked = out.rankings, names;
  for (const Stats& s : out.roster) names.push_back(s.name);
  std::sort(ranked.begin(), ranked.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ranked, names);

  // What the room publishes is what the match counted.
  ASSERT_EQ(out.published.size(), out.roster.size());
  for (const Stats& p : out.published) {
    const Stats* s = Find(out.roster, p.name);
    ASSERT_NE(s, nullptr) << p.name;
    EXPECT_EQ(p, *s) << p.name;
  }
  EXPECT_GT(scores.front(), 0) << "nobody scored";
  EXPECT_GT(out.hits, 0);
}

TEST(SeededMatchTest, TheSameSeedPlaysTheSameMatchTwice) {
  test::SeededMatchOptions options;
  options.seed = 7;
  const SeededOutcome first = test::PlaySeededMatch(options);
  const SeededOutcome second = test::PlaySeededMatch(options);
  ASSERT_TRUE(first.over && second.over);
  EXPECT_FALSE(first.rankings.empty());
  EXPECT_EQ(first.rankings, second.rankings);
  EXPECT_EQ(first.roster, second.roster);
  EXPECT_EQ(first.published, second.published);
  EXPECT_EQ(first.hits, second.hits);
}

}  // namespace
