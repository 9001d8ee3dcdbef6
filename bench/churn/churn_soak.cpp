// churn-soak [MATCHES] [FIRST_SEED] [SECONDS_PER_MATCH]: plays seeded matches
// (rooms of six with bots, people joining and leaving while the room waits
// and while it plays, the master client leaving three times per match) over
// the shipped maps in turn, checks the match's invariants after every step
// and prints the figures and every breach with its seed. Exit status 1 when
// anything was breached.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "sim/match/ChurnSoak.h"

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 1000;
  const long long first = argc > 2 ? std::atoll(argv[2]) : 1;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 40;
  if (matches <= 0 || first < 0 || seconds < 15) {
    std::fprintf(stderr, "usage: churn-soak [MATCHES > 0] [FIRST_SEED >= 0] [SECONDS_PER_MATCH >= 15]\n");
    return 2;
  }
  platform::log::SetMinLevel(platform::LogLevel::Warning);
  const auto start = std::chrono::steady_clock::now();
  test::ChurnFigures all;
  for (int i = 0; i < matches; ++i) {
    all.Add(test::PlayChurnMatches(static_cast<std::uint64_t>(first + i), 1, 3, seconds));
    if ((i + 1) % 100 == 0) std::fprintf(stderr, "%d matches, %d breaches\n", i + 1, all.breaches), std::fflush(stderr);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "matches %d (seeds %lld..%lld, %d s each, maps in turn), joins %d, leaves %d, master changes %d, "
      "breaches %d, %.0f s wall\n",
      all.matches, first, first + matches - 1, seconds, all.joins, all.leaves, all.masterChanges, all.breaches, wall);
  for (const auto& r : all.reports) std::printf("breach: %s\n", r.c_str());
  return all.breaches == 0 ? 0 : 1;
}
