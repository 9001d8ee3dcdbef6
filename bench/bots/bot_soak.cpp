// bot-soak [MINUTES_PER_MAP]: bots play each shipped map for the given time
// (default 10 minutes of match time, simulated as fast as the machine goes)
// beside one person who touches no key, and the tool prints, per map and
// participant, the ground covered, the heights reached, the deaths and how
// many of them were falls into the dead zone, how often a bot stayed stuck
// (wanting to walk) and how often anyone stood idle for over 10 s. With
// --trace it also prints, every 5 s of an idle stretch over 10 s, what the
// bot's brain has decided, and the last seconds of every fall.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/core/Log.h"
#include "sim/bots/BotTracks.h"
#include "sim/character/MovementController.h"
#include "sim/combat/Weapon.h"

namespace {

// One line of what a bot's brain has decided and where its body is.
std::string BrainState(double t, Morvet::PlayerController& pc) {
  Morvet::AIController* ai = pc.ai.Get();
  Morvet::MovementController* mc = pc.movementController.Get();
  const platform::Vec2 p = pc.transform().position().xy();
  const platform::Vec2 v = mc ? mc->velocity() : platform::Vec2{};
  char line[512];
  std::snprintf(line, sizeof line,
                "t %.1f bot %d at %.2f,%.2f v %.2f,%.2f grounded %d | dir %d x %.0f idle %d shoot %d strike %d "
                "target %d wander %.1f,%.1f delay %.1f aim %.1f,%.1f weapon %s ammo %d",
                t, pc.playerID(), p.x, p.y, v.x, v.y, mc && mc->isGrounded(), ai ? ai->doMoveDir() : 0,
                ai ? ai->xMovement : 0, ai && ai->doIdle(), ai && ai->doShoot, ai && ai->doMeleeAttack,
                ai && ai->nearestPlayer ? ai->nearestPlayer->playerID() : -1, ai ? ai->wanderPos().x : 0,
                ai ? ai->wanderPos().y : 0, ai ? ai->wanderDelay() : 0, ai ? ai->targetAimPos().x : 0,
                ai ? ai->targetAimPos().y : 0, pc.curWeapon ? pc.curWeapon->weaponId().c_str() : "-",
                pc.curWeapon ? pc.curWeapon->curAmmo : 0);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const bool trace = argc > 2 && std::strcmp(argv[2], "--trace") == 0;
  if (minutes <= 0 || (argc > 2 && !trace)) {
    std::fprintf(stderr, "usage: bot-soak [MINUTES_PER_MAP > 0] [--trace]\n");
    return 2;
  }
  platform::log::SetMinLevel(platform::LogLevel::Warning);
  int stuck = 0, idle = 0, idleFighting = 0, deaths = 0, falls = 0, personFalls = 0;
  for (int map = 0; map < 3; ++map) {
    // The last 3 s of every bot, printed when it falls.
    std::map<int, std::deque<std::string>> recent;
    test::TrackWatch watch;
    test::DeathWatch onDeath;
    if (trace) {
      watch = [&](double t, Morvet::PlayerController& pc, const test::BotTrack& tr) {
        auto& last = recent[pc.playerID()];
        last.push_back(BrainState(t, pc));
        if (last.size() > 90) last.pop_front();
        const double idleFor = tr.idleSince >= 0 ? t - tr.idleSince : 0;
        if (pc.isBot() && idleFor > 10 && std::fmod(idleFor, 5.0) < 1.0 / 30)
          std::printf("map %d idle %.0f s: %s\n", map, idleFor, BrainState(t, pc).c_str());
      };
      onDeath = [&](double t, int id, const test::BotTrack&, bool fell) {
        if (fell && recent.count(id)) {
          std::printf("map %d bot %d fell at %.1f s, its last seconds:\n", map, id, t);
          for (const std::string& line : recent[id]) std::printf("  %s\n", line.c_str());
        }
        recent.erase(id);
      };
    }
    auto tracks = test::PlayMap(map, minutes * 60, 101 + map, watch, onDeath);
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
      idleFighting += tr.idleFighting;
      deaths += tr.deaths;
      falls += tr.falls;
    }
  }
  std::printf(
      "bots in %.0f bot-minutes: stuck over 10 s %d, idle over 10 s %d (%d of them fighting), deaths %d, of them falls "
      "%d\n",
      minutes * 9, stuck, idle, idleFighting, deaths, falls);
  std::printf("the person who touches no key: falls %d\n", personFalls);
  return 0;
}
