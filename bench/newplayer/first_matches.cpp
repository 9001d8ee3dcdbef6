// first-matches [PLAYERS] [--practised]: newcomers each play their first
// three public matches (one person, five default bots, 120 s, the maps in
// turn) on the in-process harness, and the tool prints every newcomer's kills
// and deaths per match. The person is driven by scripted input that plays
// plainly: it turns the pointer toward the nearest living opponent at 5
// units a second, wobbling 1 unit above and below it, walks toward it until it is about 5 units away, jumps
// when it stands well above, and holds fire while it is within 12 units.
// The record each match leaves is carried into the next one, as the data
// folder carries it. --practised gives every newcomer the record of a
// practised player first (the bots at full skill), for comparison.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "persistence/PlayerRecord.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "sim/bots/AIController.h"
#include "sim/bots/BotSkill.h"
#include "sim/character/PlayerController.h"
#include "sim/character/PlayerControls.h"
#include "sim/match/MatchRoom.h"
#include "sim/room/RoomKeys.h"

namespace {

namespace keys = Morvet::PreferenceKeys;
using platform::Vec3;

struct Result {
  int kills = 0;
  int deaths = 0;
  float botSkill = 0;
  double seconds = 0;  // of play, until the game-over screen
};

// The nearest living participant other than `self`.
Morvet::PlayerController* NearestOpponent(Morvet::GameManager& gm, const Morvet::PlayerController& self) {
  Morvet::PlayerController* best = nullptr;
  float bestDistance = 1e9f;
  for (auto& ref : gm.playerControllers) {
    Morvet::PlayerController* pc = ref.Get();
    if (!pc || pc == &self || pc->isDead) continue;
    const float d = (pc->transform().position() - self.transform().position()).Length();
    if (d < bestDistance) {
      bestDistance = d;
      best = pc;
    }
  }
  return best;
}

Result PlayOneMatch(Morvet::PlayerRecord record, int map, std::uint32_t seed) {
  test::HarnessOptions options = test::MatchRoom::Fast();
  options.link.seed = seed;
  test::MatchRoom room(6, 120, options);
  room.onClientMade = [&](test::MatchRoom::Peer& p) {
    auto& store = p.context->Get<platform::PrefStore>();
    store.SetInt(keys::MatchesPlayed, record.matches);
    store.SetInt(keys::KillsInMatches, record.kills);
    p.context->random().Seed(seed);
  };
  auto& ann = room.Join("newcomer");
  ann.client->SetRoomProperties({{Morvet::RoomKeys::map, std::int32_t{map}}});
  room.AddBots(5);
  room.Start();
  Result out;
  if (!room.RunUntil([&] { return room.AllStarted(); }, 10)) return out;
  test::MatchRoom::StopPointerAim(&ann);  // the script places the pointer itself
  Morvet::GameManager* gm = test::MatchRoom::Gm(&ann);
  auto& controls = ann.context->Get<Morvet::PlayerControls>();
  Vec3 pointer{};
  double t = 0, lastJump = -10;
  bool wasDead = false;
  const double frame = room.h.frameSeconds();
  while (!gm->isGameOver && t < 150) {
    Morvet::PlayerController* self = gm->ourPlayer.Get();
    Morvet::PlayerController* target = self && !self->isDead ? NearestOpponent(*gm, *self) : nullptr;
    float walk = 0;
    bool fire = false, jump = false;
    if (target) {
      const Vec3 at = self->transform().position(), there = target->transform().position() + Vec3{0, 0.6f, 0};
      // A person's pointer trails the target and wobbles about it.
      const Vec3 wobble{0, 1.0f * static_cast<float>(std::sin(t * 2.3)), 0};
      const Vec3 goal = there + wobble;
      const Vec3 d = goal - pointer;
      const float step = static_cast<float>(frame) * 5;
      pointer = d.Length() <= step ? goal : pointer + d * (step / d.Length());
      self->mousePos = pointer;
      const float dx = there.x - at.x;
      walk = std::fabs(dx) > 5 ? (dx > 0 ? 1.0f : -1.0f) : 0;
      fire = (there - at).Length() < 12;
      if (there.y - at.y > 2 && t - lastJump > 1) {
        jump = true;
        lastJump = t;
      }
    }
    controls.SetFeed([walk, fire, jump](Morvet::PlayerControls& c) {
      c.horizontal = c.horizontalRaw = walk;
      c.shoot = fire;
      if (jump) c.jump.Raise();
    });
    room.h.Step(1);
    const bool dead = !self || self->isDead;
    if (dead && !wasDead && self) ++out.deaths;
    wasDead = dead;
    t += frame;
  }
  for (Morvet::AIController* brain : ann.context->world().FindObjectsOfType<Morvet::AIController>())
    if (brain->player && brain->player->isBot()) out.botSkill = brain->skill;
  out.seconds = t;
  room.RunFor(1);
  const Morvet::PlayerRecord after = Morvet::ReadPlayerRecord(ann.context->Get<platform::PrefStore>());
  out.kills = after.kills - record.kills;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::atoi(argv[1]) : 10;
  const bool practised = argc > 2 && std::strcmp(argv[2], "--practised") == 0;
  if (players <= 0 || (argc > 2 && !practised)) {
    std::fprintf(stderr, "usage: first-matches [PLAYERS > 0] [--practised]\n");
    return 2;
  }
  platform::log::SetMinLevel(platform::LogLevel::Error);
  int withKillEveryMatch = 0, matchesWithoutKill = 0, totalKills = 0;
  std::printf("player | bot skill | kills / deaths in matches 1, 2, 3\n");
  for (int p = 0; p < players; ++p) {
    Morvet::PlayerRecord record = practised ? Morvet::PlayerRecord{40, 400} : Morvet::PlayerRecord{};
    std::string line;
    bool everyMatch = true;
    float firstSkill = 0;
    for (int m = 0; m < 3; ++m) {
      const Result r = PlayOneMatch(record, m, static_cast<std::uint32_t>(1000 + 17 * p + m));
      if (m == 0) firstSkill = r.botSkill;
      char part[64];
      std::snprintf(part, sizeof part, "%s%d / %d (skill %.2f, %.0f s)", m ? ", " : "", r.kills, r.deaths, r.botSkill,
                    r.seconds);
      line += part;
      if (r.kills == 0) {
        everyMatch = false;
        ++matchesWithoutKill;
      }
      totalKills += r.kills;
      record.matches += 1;
      record.kills += r.kills;
    }
    if (everyMatch) ++withKillEveryMatch;
    std::printf("%6d | %.2f | %s\n", p + 1, firstSkill, line.c_str());
    std::fflush(stdout);
  }
  std::printf(
      "players with a kill in each of their first three matches: %d of %d; matches without a kill: %d of %d; "
      "kills a match: %.2f\n",
      withKillEveryMatch, players, matchesWithoutKill, 3 * players, totalKills / (3.0 * players));
  return withKillEveryMatch == players ? 0 : 1;
}
