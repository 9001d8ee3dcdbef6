#pragma once
// Plays a public-style match (one person, three bots) on a shipped map on the
// test harness and follows every bot: ground covered, heights reached, and
// stretches of wanting to walk for over 10 s without getting 1 unit anywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "sim/bots/AIController.h"
#include "sim/character/PlayerController.h"
#include "sim/match/MatchRoom.h"

namespace test {

struct BotTrack {
  float travelled = 0;
  float highest = -1e9f, lowest = 1e9f;
  platform::Vec2 last{};
  bool seen = false;
  // The current stretch of wanting to walk: where it started and since when.
  platform::Vec2 wantFrom{};
  double wantSince = -1;
  int stuck = 0;  // stretches of over 10 s without moving 1 unit
};

inline std::map<int, BotTrack> PlayMap(int map, double seconds, std::uint64_t seed) {
  test::HarnessOptions options = MatchRoom::Fast();
  options.link.seed = static_cast<std::uint32_t>(seed);
  MatchRoom room(4, static_cast<int>(std::min(3600.0, seconds + 30)), options);
  auto& ann = room.Join("ann");
  ann.client->SetRoomProperties({{Morvet::RoomKeys::map, std::int32_t{map}}});
  room.AddBots(3);
  room.Start();
  EXPECT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  std::map<int, BotTrack> tracks;
  const double frame = room.h.frameSeconds();
  for (double t = 0; t < seconds; t += frame) {
    room.h.Step(1);
    for (auto& ref : MatchRoom::Gm(&ann)->playerControllers) {
      Morvet::PlayerController* pc = ref.Get();
      if (!pc || !pc->isBot() || pc->isDead || !pc->ai) continue;
      BotTrack& tr = tracks[pc->playerID()];
      const platform::Vec2 p = pc->transform().position().xy();
      if (tr.seen && (p - tr.last).Length() < 2.0f) tr.travelled += std::fabs(p.x - tr.last.x);  // not teleports
      tr.seen = true;
      tr.last = p;
      tr.highest = std::max(tr.highest, p.y);
      tr.lowest = std::min(tr.lowest, p.y);
      if (pc->ai->xMovement != 0) {
        if (tr.wantSince < 0 || (p - tr.wantFrom).Length() > 1.0f) {
          tr.wantSince = t;
          tr.wantFrom = p;
        } else if (t - tr.wantSince > 10) {
          ++tr.stuck;
          tr.wantSince = t;  // count each 10 s stretch once
        }
      } else {
        tr.wantSince = -1;
      }
    }
  }
  return tracks;
}

}  // namespace test
