// Seeded public matches of the real programs played side by side, refereed
// (a player is killed, the first member closes the game) and without a
// referee (the master closes the game, the master is killed):
// the players who stay to the end, a late joiner among them, saw the same
// board, rankings, records, kill feed and pickups taken. The long run of the
// same matches is bench/consistency.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include "support/ConsistencyMatch.h"
#include "support/DeadlyContent.h"

namespace fs = std::filesystem;

TEST(Consistency, EveryPlayerWhoStaysSeesTheSameMatch) {
  const char* content = std::getenv("ARENA_CONTENT");
  ASSERT_TRUE(content && *content) << "ARENA_CONTENT names no content folder";
  const fs::path dir = fs::temp_directory_path() / ("arena-consistency-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const test::ConsistencyPrograms programs{ARENA_SERVER_PATH, ARENA_PATH, test::DeadlyContent(content, dir)};
  std::vector<std::future<test::ConsistencyOutcome>> matches;
  for (std::uint32_t seed : {1u, 2u, 6u, 7u})
    matches.push_back(std::async(std::launch::async, [&, seed] {
      return test::PlayConsistencyMatch(programs, seed, dir / ("match-" + std::to_string(seed)));
    }));
  bool clean = true;
  for (auto& m : matches) {
    const test::ConsistencyOutcome o = m.get();
    SCOPED_TRACE("seed " + std::to_string(o.seed) + ": " + o.variant);
    EXPECT_TRUE(o.failures.empty()) << testing::PrintToString(o.failures);
    // The first two players always meet; the late joiner mostly joins them.
    EXPECT_GE(o.compared.size(), 2u);
    EXPECT_TRUE(o.differences.empty()) << testing::PrintToString(o.differences);
    clean = clean && o.failures.empty() && o.differences.empty();
  }
  if (clean) fs::remove_all(dir);
}
