// bot-soak [MINUTES_PER_MAP]: bots play each shipped map for the given time
// (default 10 minutes of match time, simulated as fast as the machine goes)
// beside one person who touches no key, and the tool prints, per map and
// participant, the ground covered, the heights reached, the deaths and how
// many of them were falls into the dead zone, how often a bot stayed stuck
// (wanting to walk) and how often anyone stood idle for over 10 s.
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
  int stuck = 0, idle = 0, deaths = 0, falls = 0, personFalls = 0;
  for (int map = 0; map < 3; ++map) {
    auto tracks = test::PlayMap(map, minutes * 60, 101 + map);
    for (auto& [id, tr] : tracks) {
      std::printf(
          "map %d %s %d: travelled %.0f units, heights %.1f..%.1f, deaths %d (falls %d, first at %.0f s), stuck %d, "
          "idle %d (longest %.1f s)\n",
          map, tr.bot ? "bot" : "person", id, tr.travelled, tr.lowest, tr.highest, tr.deaths, tr.falls,
          tr.firstFallAfter, tr.stuck, tr.idle, tr.longestIdle);
      if (!tr.bot) {
        personFalls += tr.falls;
        continue;
      }
      stuck += tr.stuck;
      idle += tr.idle;
      deaths += tr.deaths;
      falls += tr.falls;
    }
  }
  std::printf("bots in %.0f bot-minutes: stuck over 10 s %d, idle over 10 s %d, deaths %d, of them falls %d\n",
              minutes * 9, stuck, idle, deaths, falls);
  std::printf("the person who touches no key: falls %d\n", personFalls);
  return 0;
}
