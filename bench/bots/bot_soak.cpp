// bot-soak [MINUTES_PER_MAP]: bots play each shipped map for the given time
// (default 10 minutes of match time, simulated as fast as the machine goes)
// and the tool prints, per map and bot, the ground covered, the heights
// reached and how often the bot stayed stuck for over 10 s.
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "sim/bots/BotTracks.h"

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (minutes <= 0) {
    std::fprintf(stderr, "usage: bot-soak [MINUTES_PER_MAP > 0]\n");
    return 2;
  }
  platform::log::SetMinLevel(platform::LogLevel::Warning);
  int totalStuck = 0;
  for (int map = 0; map < 3; ++map) {
    auto tracks = test::PlayMap(map, minutes * 60, 101 + map);
    for (auto& [id, tr] : tracks) {
      std::printf("map %d bot %d: travelled %.0f units, heights %.1f..%.1f, stuck %d\n", map, id, tr.travelled,
                  tr.lowest, tr.highest, tr.stuck);
      totalStuck += tr.stuck;
    }
  }
  std::printf("stuck over 10 s: %d times in %.0f bot-minutes\n", totalStuck, minutes * 9);
  return 0;
}
