// Bots playing on every shipped map: they cover ground, climb and jump, and do
// not stay stuck against the terrain.
#include <gtest/gtest.h>

#include <cstdio>

#include "sim/bots/BotTracks.h"

namespace {

TEST(TraverseTest, BotsMoveOverEveryShippedMap) {
  for (int map = 0; map < 3; ++map) {
    auto tracks = test::PlayMap(map, 90, 11 + map);
    ASSERT_EQ(tracks.size(), 3u) << "map " << map;
    int stuck = 0;
    for (auto& [id, tr] : tracks) {
      EXPECT_GT(tr.travelled, 15.0f) << "map " << map << " bot " << id;
      EXPECT_GT(tr.highest - tr.lowest, 2.0f) << "map " << map << " bot " << id << " never climbed";
      stuck += tr.stuck;
    }
    EXPECT_EQ(stuck, 0) << "map " << map;
  }
}

}  // namespace
