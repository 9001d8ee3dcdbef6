#pragma once
// Plays a public-style match (one person who touches no key, three bots) on a
// shipped map on the test harness and follows every participant: ground
// covered, heights reached, deaths by falling into the dead zone, stretches
// of wanting to walk for over 10 s without getting 1 unit anywhere (stuck),
// and stretches of over 10 s alive without getting 1 unit anywhere for any
// reason (idle: a bot standing about where a player sees it).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "sim/bots/AIController.h"
#include "sim/character/PlayerController.h"
#include "sim/match/MatchRoom.h"

namespace test {

struct BotTrack {
  bool bot = true;
  float travelled = 0;
  float highest = -1e9f, lowest = 1e9f;
  platform::Vec2 last{};
  bool seen = false;
  bool alive = false;  // seen alive in the previous frame
  // The current stretch of wanting to walk: where it started and since when.
  platform::Vec2 wantFrom{};
  double wantSince = -1;
  int stuck = 0;  // stretches of over 10 s wanting to walk without moving 1 unit
  platform::Vec2 idleFrom{};
  double idleSince = -1;
  bool idleCounted = false;
  int idle = 0;          // stretches of over 10 s alive without moving 1 unit
  int idleFighting = 0;  // of them, shooting or striking for most of their first 10 s (a reason to stand)
  double foughtFor = 0;  // seconds of the current stretch spent shooting or striking
  double longestIdle = 0;
  int deaths = 0;
  int falls = 0;               // deaths below the dead zone's top
  double firstFallAfter = -1;  // seconds into the match of the first fall
};

// Called every frame for every live participant followed, after its track
// was updated, and at every death (`fell`: into the dead zone).
using TrackWatch = std::function<void(double t, Morvet::PlayerController&, const BotTrack&)>;
using DeathWatch = std::function<void(double t, int id, const BotTrack&, bool fell)>;

inline std::map<int, BotTrack> PlayMap(int map, double seconds, std::uint64_t seed, const TrackWatch& watch = {},
                                       const DeathWatch& onDeath = {}) {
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
  Morvet::GameManager* gm = MatchRoom::Gm(&ann);
  for (double t = 0; t < seconds; t += frame) {
    room.h.Step(1);
    std::map<int, bool> aliveNow;
    for (auto& ref : gm->playerControllers) {
      Morvet::PlayerController* pc = ref.Get();
      if (!pc || pc->isDead) continue;
      if (pc->isBot() && !pc->ai) continue;
      BotTrack& tr = tracks[pc->playerID()];
      tr.bot = pc->isBot();
      aliveNow[pc->playerID()] = true;
      const platform::Vec2 p = pc->transform().position().xy();
      const bool teleported = tr.seen && (p - tr.last).Length() >= 2.0f;
      if (tr.seen && !teleported) tr.travelled += std::fabs(p.x - tr.last.x);
      tr.seen = true;
      tr.last = p;
      tr.highest = std::max(tr.highest, p.y);
      tr.lowest = std::min(tr.lowest, p.y);
      if (pc->ai && pc->ai->xMovement != 0) {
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
      if (tr.idleSince < 0 || teleported || (p - tr.idleFrom).Length() > 1.0f) {
        tr.idleSince = t;
        tr.idleFrom = p;
        tr.idleCounted = false;
        tr.foughtFor = 0;
      } else {
        if (pc->ai && (pc->ai->doShoot || pc->ai->doMeleeAttack)) tr.foughtFor += frame;
        tr.longestIdle = std::max(tr.longestIdle, t - tr.idleSince);
        if (t - tr.idleSince > 10 && !tr.idleCounted) {
          ++tr.idle;  // each stretch once, however long
          // The flags at the mark alone told a fight that ended a frame
          // before it for standing about.
          if (tr.foughtFor > (t - tr.idleSince) / 2) ++tr.idleFighting;
          tr.idleCounted = true;
        }
      }
      if (watch) watch(t, *pc, tr);
    }
    // A participant alive last frame and not now has died; below the dead
    // zone's top it fell.
    for (auto& [id, tr] : tracks) {
      const bool now = aliveNow.count(id) > 0;
      if (tr.alive && !now) {
        ++tr.deaths;
        const bool fell = gm->deadZone && tr.last.y < gm->deadZoneOffset + 0.5f;
        if (fell) {
          ++tr.falls;
          if (tr.firstFallAfter < 0) tr.firstFallAfter = t;
        }
        if (onDeath) onDeath(t, id, tr, fell);
        tr.idleSince = -1;
        tr.wantSince = -1;
      }
      tr.alive = now;
    }
  }
  return tracks;
}

}  // namespace test
