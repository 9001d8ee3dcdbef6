// Bots playing on every shipped map: they cover ground, climb and jump, do
// not stay stuck against the terrain and hardly ever fall out of the map; a
// person who touches no key never falls.
#include <gtest/gtest.h>

#include <cstdio>

#include "sim/bots/BotTracks.h"

namespace {

TEST(TraverseTest, BotsMoveOverEveryShippedMap) {
  int totalFalls = 0;
  for (int map = 0; map < 3; ++map) {
    auto tracks = test::PlayMap(map, 90, 11 + map);
    ASSERT_EQ(tracks.size(), 4u) << "map " << map;  // three bots and the person
    int stuck = 0;
    for (auto& [id, tr] : tracks) {
      if (!tr.bot) {
        EXPECT_EQ(tr.falls, 0) << "map " << map << ": the person who touches no key fell";
        continue;
      }
      totalFalls += tr.falls;
      std::printf("map %d bot %d: deaths %d, falls %d, idle %d (fighting %d)\n", map, id, tr.deaths, tr.falls, tr.idle,
                  tr.idleFighting);
      // Standing over 10 s is for a fight only: at ledges, walls and on
      // corners bots stood for minutes.
      EXPECT_EQ(tr.idle - tr.idleFighting, 0) << "map " << map << " bot " << id << " stood idle";
      EXPECT_GT(tr.travelled, 15.0f) << "map " << map << " bot " << id;
      EXPECT_GT(tr.highest - tr.lowest, 2.0f) << "map " << map << " bot " << id << " never climbed";
      stuck += tr.stuck;
    }
    EXPECT_EQ(stuck, 0) << "map " << map;
  }
  // Nine bots for 90 s: bots that walked or steered off ledges fell about a
  // dozen times here; now a fall is rare (knocked off, say).
  EXPECT_LE(totalFalls, 1) << "bots fell into the dead zone";
}

}  // namespace
