// The churn soak's short seeded run (the long one is bench/churn).
#include <gtest/gtest.h>

#include "sim/match/ChurnSoak.h"

namespace {

TEST(ChurnSoakTest, SeededMatchesWithChurnOnEveryMapKeepTheirInvariants) {
  const test::ChurnFigures f = test::PlayChurnMatches(1, 6, 3, 30);
  for (const auto& r : f.reports) ADD_FAILURE() << r;
  EXPECT_EQ(f.breaches, 0);
  EXPECT_EQ(f.matches, 6);
  EXPECT_GE(f.masterChanges, 6);
  EXPECT_GT(f.joins, f.matches * 3);
  EXPECT_GT(f.leaves, f.matches);
}

}  // namespace
