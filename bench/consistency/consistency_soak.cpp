// Plays many seeded public matches of the real programs side by side (each
// on its own arena-server) and compares, per match, what its players saw at
// game over: board, rankings, records, kill feed and pickups taken. Prints
// one line per match and a summary; exits 1 when any match differed or a
// player that stayed ended without a report. With --lossy every player goes
// through a UDP proxy (10 % loss each way, round trips of 100 +- 50 ms), every
// match is refereed, and a claim the referee refused (an honest player's: a
// false positive) also fails the run; the players' own hits claimed and
// confirmed are summed.
//
//   consistency-soak [--matches N] [--parallel P] [--first-seed S] [--dir D] [--content DIR]
//                    [--server PROGRAM] [--game PROGRAM] [--lossy]
// (the programs default to this build's arena-server and arena; give copies
// to keep a long run on one build while the tree is rebuilt)
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ConsistencyMatch.h"
#include "support/DeadlyContent.h"

namespace fs = std::filesystem;

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "consistency-soak: %s\nusage: consistency-soak [--matches N] [--parallel P] [--first-seed S] "
               "[--dir D] [--content DIR] [--server PROGRAM] [--game PROGRAM] [--lossy]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int matches = 300, parallel = 4;
  std::uint32_t firstSeed = 1;
  fs::path dir = fs::temp_directory_path() / "consistency-soak";
  fs::path content = ARENA_CONTENT_PATH;
  std::string server = ARENA_SERVER_PATH, game = ARENA_PATH;
  std::optional<test::LinkOptions> link;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lossy") {
      link = test::LinkOptions{.loss = 0.10, .delayMs = 50, .jitterMs = 25, .seed = 1};
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
    const char* v = argv[++i];
    char* end = nullptr;
    if (a == "--dir") dir = v;
    else if (a == "--content") content = v;
    else if (a == "--server") server = v;
    else if (a == "--game") game = v;
    else {
      const long n = std::strtol(v, &end, 10);
      if (*end != '\0' || n < 1) return Usage((a + " wants a positive number").c_str());
      if (a == "--matches") matches = static_cast<int>(n);
      else if (a == "--parallel") parallel = static_cast<int>(n);
      else if (a == "--first-seed") firstSeed = static_cast<std::uint32_t>(n);
      else return Usage(("unknown option " + a).c_str());
    }
  }
  fs::create_directories(dir);
  const test::ConsistencyPrograms programs{server, game, test::DeadlyContent(content, dir)};

  std::atomic<int> next{0};
  std::mutex mutex;
  int differing = 0, failed = 0, compared3 = 0, kills = 0, pickups = 0, refused = 0, claimed = 0, confirmed = 0;
  std::map<std::string, int> variants;
  auto worker = [&] {
    for (int i; (i = next++) < matches;) {
      const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(i);
      const fs::path matchDir = dir / ("match-" + std::to_string(seed));
      const test::ConsistencyOutcome o = test::PlayConsistencyMatch(programs, seed, matchDir, link);
      const std::lock_guard lock(mutex);
      std::string line = "seed " + std::to_string(seed) + " (" + o.variant + "): " + std::to_string(o.compared.size()) +
                         " players compared, " + std::to_string(o.kills) + " kills, " + std::to_string(o.pickups) +
                         " pickups, " + std::to_string(o.differences.size()) + " differences";
      if (link)
        line += ", " + std::to_string(o.refusedClaims) + " claims refused, own hits " +
                std::to_string(o.hitsConfirmed) + " confirmed of " + std::to_string(o.hitsClaimed) + " claimed";
      for (const auto& name : o.elsewhere) line += "; " + name + " played in another room";
      std::printf("%s\n", line.c_str());
      for (const auto& d : o.differences) std::printf("  difference: %s\n", d.c_str());
      for (const auto& f : o.failures) std::printf("  failure: %s\n", f.c_str());
      std::fflush(stdout);
      differing += o.differences.empty() ? 0 : 1;
      failed += o.failures.empty() ? 0 : 1;
      compared3 += o.compared.size() >= 3 ? 1 : 0;
      kills += o.kills;
      pickups += o.pickups;
      refused += o.refusedClaims;
      claimed += o.hitsClaimed;
      confirmed += o.hitsConfirmed;
      ++variants[o.variant];
      if (o.differences.empty() && o.failures.empty() && o.refusedClaims == 0 && o.hitsConfirmed == o.hitsClaimed)
        fs::remove_all(matchDir);  // the others stay for a look
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < parallel; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  std::printf(
      "\n%d matches (seeds %u to %u): %d with differences, %d with a player who stayed but ended without a "
      "report; %d compared three players; %d kill-feed lines and %d pickups compared\n",
      matches, firstSeed, firstSeed + static_cast<std::uint32_t>(matches) - 1, differing, failed, compared3, kills,
      pickups);
  if (link)
    std::printf(
        "over the lossy link: %d claims refused by the referees; the stayers' own hits: %d claimed, %d "
        "confirmed\n",
        refused, claimed, confirmed);
  for (const auto& [variant, count] : variants) std::printf("  %s: %d matches\n", variant.c_str(), count);
  return differing == 0 && failed == 0 && refused == 0 ? 0 : 1;
}
