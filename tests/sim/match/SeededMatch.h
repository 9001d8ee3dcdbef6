#pragma once
// One seeded public-style match played to its end on the test harness: one
// person who touches no key and bots in a room of the match's size, on a
// seeded in-memory network with the virtual clock. What the person's client
// saw at the end: the rankings, the roster's stats, the stats published in
// the room (players' properties, the bots' arrays) and the hits it heard of.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/character/CharacterEvents.h"
#include "sim/match/GameManager.h"
#include "sim/match/MatchRoom.h"
#include "sim/room/RoomKeys.h"

namespace test {

struct SeededMatchOptions {
  std::uint32_t seed = 1;
  int bots = 3;
  int gameLength = 30;
  // Bots at their fastest tempo and no invulnerability after a spawn: kills
  // come early and every match has some.
  bool deadly = true;
  SceneSetup scene = RegisterSimulationScene;
  std::function<void(MatchRoom::Peer&)> onClientMade;  // more settings of a test
};

// A participant's stats: "name kills/deaths/otherScore".
struct Stats {
  std::string name;
  int kills = 0, deaths = 0, otherScore = 0;
  int Score() const { return kills + otherScore; }
  bool operator==(const Stats&) const = default;
};

struct SeededOutcome {
  bool over = false;          // the match reached its game-over
  bool viewListened = false;  // something besides the test heard the character events
  std::vector<std::string> rankings;
  std::vector<Stats> roster;     // the match's records, people then bots
  std::vector<Stats> published;  // the room's players' properties, then its bot arrays
  int hits = 0;                  // hurts heard on the person's client
};

inline SeededOutcome PlaySeededMatch(const SeededMatchOptions& o) {
  HarnessOptions harness = MatchRoom::Fast();
  harness.link.seed = o.seed;
  MatchRoom room(1 + o.bots, o.gameLength, harness, o.scene);
  room.onClientMade = [&o](MatchRoom::Peer& p) {
    auto& settings = p.context->Get<platform::Settings>();
    if (o.deadly) {
      settings.Set("bot.aggressiveness", "10");
      settings.Set("match.invulnerabilityDuration", "0");
    }
    if (o.onClientMade) o.onClientMade(p);
  };
  MatchRoom::Peer& ann = room.Join("ann");
  room.AddBots(o.bots);
  SeededOutcome out;
  auto& hurt = Morvet::CharacterEvents::Of(*ann.context).hurt;
  room.Start();
  if (!room.RunUntil([&] { return room.AllInMatch(); }, 10)) return out;
  out.viewListened = !hurt.Empty();
  hurt.Add([&out](const Morvet::CharacterHurt&) { ++out.hits; });
  out.over = room.RunUntil([&] { return room.AllOver(); }, o.gameLength + 30);
  room.RunFor(2);  // stats sent in the last moments arrive
  Morvet::GameManager* gm = MatchRoom::Gm(&ann);
  if (!gm) return out;
  out.rankings = gm->playerRankings;
  for (const auto& p : gm->GetPlayerList()) out.roster.push_back({p->playerName, p->kills, p->deaths, p->otherScore});
  const net::RoomState* state = ann.client->CurrentRoom();
  if (!state) return out;
  for (const auto& [number, player] : state->players)
    out.published.push_back({player.nickname, Morvet::ReadInt(player.props, Morvet::PlayerKeys::kills),
                             Morvet::ReadInt(player.props, Morvet::PlayerKeys::deaths),
                             Morvet::ReadInt(player.props, Morvet::PlayerKeys::otherScore)});
  const auto names = Morvet::ReadStrings(state->props, Morvet::RoomKeys::botNames);
  const auto scores = Morvet::ReadVec3s(state->props, Morvet::RoomKeys::botScores);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const net::Vec3 s = i < scores.size() ? scores[i] : net::Vec3{};
    out.published.push_back(
        {names[i], Morvet::RoundHalfEven(s.x), Morvet::RoundHalfEven(s.y), Morvet::RoundHalfEven(s.z)});
  }
  return out;
}

}  // namespace test
