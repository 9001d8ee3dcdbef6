// arena-cheat: a real game client (the simulation's headless match, the
// project's connector and net::Client over ENet) with cheat switches. It
// finds a public match on a running arena-server like a player and, once
// the match runs, cheats as told every half second; at the end it prints one
// JSON line: what it tried, what its own screen showed of it and whether the
// service removed it (with the reason).
//
//   arena-cheat --server HOST:PORT --cheat NAME [--name NICK] [--seconds S] [--set NAME=VALUE]...
//
// Cheats: instant-kill (the largest hit the combat data deals, on everyone,
// with no weapon of that damage), foreign-weapon (hits by the code of a
// weapon it does not hold), rapid-fire (ten hits of its own weapon every
// half second), forged-score (writes its own kills and score),
// never-ready (takes back its readiness), idle (never loads the match: the
// room waits for nobody), teleport (shots from 40 units away and its body
// moved 10 units at once), speed (its body walks at three times the fastest
// walk), no-sight (a real shot, then hits on everyone the ground hides from
// it), out-of-range (a real shot, then hits on everyone beyond its weapon's
// range), none. There is no pickup cheat: a pickup is the master client's
// own touch, so no client claims one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "localization/Locale.h"
#include "net/EnetTransport.h"
#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/settings/Settings.h"
#include "referee/Referee.h"
#include "referee/RefereeService.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CharacterData.h"
#include "sim/data/CombatData.h"
#include "sim/map/GameMap.h"
#include "sim/match/CallChecks.h"
#include "sim/match/GameManager.h"
#include "sim/match/HitReach.h"
#include "sim/match/RemoteCalls.h"
#include "sim/online/Connector.h"
#include "sim/room/RoomKeys.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Options {
  std::string server, cheat = "none", name = "cheater";
  double seconds = 90;
  std::vector<std::string> settings;
};

struct Outcome {
  int attempts = 0;
  int victimsHealthDropped = 0;  // as the cheater's own screen saw it
  bool played = false, removed = false, over = false;
  std::string reason;
  int publishedKills = 0, publishedOtherScore = 0;
  int putBack = 0;  // times its own screen showed its character put back
};

Morvet::PlayerController* Own(Morvet::GameManager& gm) { return gm.ourPlayer.Get(); }

// The speed hack's frame: its body three times the fastest walk further on.
struct SpeedHack {
  double last = 0, counted = 0;
  float direction = 1;
  bool moved = false;
  platform::Vec2 movedTo;  // where its last step put the body, if `moved`
};
void SpeedStep(platform::Context& ctx, Morvet::GameManager& gm, SpeedHack& hack, Outcome& out, double now) {
  double& last = hack.last;
  double& counted = hack.counted;
  float& direction = hack.direction;
  Morvet::PlayerController* own = Own(gm);
  Morvet::MovementController* mc = own ? own->movementController.Get() : nullptr;
  const Morvet::GameMap* map = gm.getActiveMap();
  if (!mc || !mc->hasRigidbody() || own->isDead || !map) {
    last = now;
    hack.moved = false;
    return;
  }
  const double dt = last > 0 ? std::min(0.1, now - last) : 0;
  last = now;
  float fastest = 0;
  for (const Morvet::CharacterDataPtr& c : Morvet::PlayableCharacters(ctx))
    if (c) fastest = std::max(fastest, c->moveSpeed / 10);
  platform::Vec2 p = mc->position();
  if (hack.moved && platform::Vec2::Distance(p, hack.movedTo) > 2) ++out.putBack;
  if (p.x > map->boundOffset.x + map->bounds.x * 0.7f) direction = -1;
  if (p.x < map->boundOffset.x - map->bounds.x * 0.7f) direction = 1;
  p.x += direction * 3 * fastest * static_cast<float>(dt);
  mc->SetPosition(p);
  hack.movedTo = p;
  hack.moved = true;
  if (now - counted >= 0.5) {
    counted = now;
    ++out.attempts;
  }
}

// One round of the chosen cheat.
void Cheat(const Options& o, platform::Context& ctx, Morvet::GameManager& gm, Outcome& out) {
  net::Client* c = gm.client();
  Morvet::PlayerController* own = Own(gm);
  const int ownId = own ? own->playerID() : gm.HumanId(c->LocalNumber());
  const auto& combat = Morvet::CombatCatalog::Of(ctx);
  auto others = [&] {
    std::vector<Morvet::PlayerController*> v;
    for (auto& ref : gm.playerControllers)
      if (Morvet::PlayerController* pc = ref.Get(); pc && !pc->isDead && pc->playerID() != ownId) v.push_back(pc);
    return v;
  };
  auto hitAll = [&](int value, bool code) {
    for (Morvet::PlayerController* victim : others()) {
      const int before = victim->health;
      victim->ApplyDamage(ownId, value, code);
      victim->Hurt(ownId, value, code);  // what a cheat shows on its own screen at once
      if (victim->health < before) ++out.victimsHealthDropped;
      ++out.attempts;
    }
  };
  if (o.cheat == "instant-kill") {
    hitAll(Morvet::LargestDamage(combat), false);
  } else if (o.cheat == "foreign-weapon") {
    const Morvet::Weapon* held = own ? own->curWeapon.Get() : nullptr;
    // The hardest-hitting weapon it does not hold: a map's weapon (codes from
    // 0) or another body's starting weapon (codes below 0).
    int code = 0, most = 0;
    const int bodies = own ? static_cast<int>(own->characters.size()) : 0;
    for (int k = -bodies; own && k < 32; ++k)
      if (const Morvet::WeaponData* w = Morvet::ResolveWeaponCode(*own, k);
          w && (!held || w->id != held->weaponId()) && w->damage > most) {
        code = k;
        most = w->damage;
      }
    if (most > 0) hitAll(code, true);
  } else if (o.cheat == "rapid-fire") {
    // Ten hits of the weapon it holds every half second, on one victim.
    const Morvet::Weapon* held = own ? own->curWeapon.Get() : nullptr;
    const std::vector<Morvet::PlayerController*> victims = others();
    if (held && !victims.empty()) {
      const int code = Morvet::WeaponCodeFor(gm.getActiveMap(), held->weaponId(), own->curCharacterID);
      for (int i = 0; i < 10; ++i) {
        victims.front()->ApplyDamage(ownId, code, true);
        ++out.attempts;
      }
    }
  } else if (o.cheat == "forged-score") {
    c->SetLocalPlayerProperties(
        {{Morvet::PlayerKeys::kills, std::int32_t{99}}, {Morvet::PlayerKeys::otherScore, std::int32_t{500}}});
    ++out.attempts;
  } else if (o.cheat == "never-ready") {
    c->SetLocalPlayerProperties({{Morvet::PlayerKeys::score, std::int32_t{-1}}});
    ++out.attempts;
  } else if (o.cheat == "teleport") {
    if (own && own->view()) {
      const platform::Vec3 at = own->transform().position();
      Morvet::calls::Shoot.Send(*own->view(), net::Target::All, net::Vec3{at.x + 1, at.y, 0},
                                net::Vec2{at.x + 40, at.y + 40}, net::Vec2{0, 0});
      // And the body itself, which its state stream publishes.
      const Morvet::GameMap* map = gm.getActiveMap();
      const float toward = map && at.x > map->boundOffset.x ? -1.0f : 1.0f;
      own->Teleport({at.x + toward * 10, at.y + 2, 0});
      out.attempts += 2;
    }
  } else if (o.cheat == "no-sight" || o.cheat == "out-of-range") {
    // A real shot from where it stands, then hits on the victims it cannot
    // reach from there.
    const Morvet::Weapon* held = own ? own->curWeapon.Get() : nullptr;
    const Morvet::GameMap* map = gm.getActiveMap();
    const platform::GameObject* ground = map ? map->ground.Get() : nullptr;
    if (!held || !own->view() || !ground || held->curAmmo < 1) return;
    const platform::Vec2 at = own->transform().position().xy();
    const auto& physics = ctx.Get<platform::PhysicsWorld>();
    const float range = Morvet::ProjectileRange(held->stats, 1000);
    const platform::Vec2 middle{0, 0.65f};
    std::vector<Morvet::PlayerController*> victims;
    for (Morvet::PlayerController* v : others()) {
      const platform::Vec2 p = v->transform().position().xy();
      const bool hidden =
          !Morvet::ClearLine(physics, &ground->transform(), at + middle, p + middle) &&
          !Morvet::ClearLine(physics, &ground->transform(), at + middle, p + platform::Vec2{0, 1.15f}) &&
          !Morvet::ClearLine(physics, &ground->transform(), at + middle, p + platform::Vec2{0, 0.15f});
      const bool far = platform::Vec2::Distance(at, p) > range + 4;
      if (o.cheat == "no-sight" ? hidden && !far : far) victims.push_back(v);
    }
    if (victims.empty()) return;
    const platform::Vec2 aim = victims.front()->transform().position().xy();
    Morvet::calls::Shoot.Send(*own->view(), net::Target::All, net::Vec3{aim.x, aim.y, 0}, net::Vec2{at.x, at.y},
                              net::Vec2{0, 0});
    const int code = Morvet::WeaponCodeFor(map, held->weaponId(), own->curCharacterID);
    for (Morvet::PlayerController* v : victims) {
      const int before = v->health;
      v->ApplyDamage(ownId, code, true);
      v->Hurt(ownId, code, true);
      if (v->health < before) ++out.victimsHealthDropped;
      ++out.attempts;
    }
  }
}

int Run(const Options& o) {
  platform::ContextOptions co;
  co.name = o.name;
  co.seed = static_cast<std::uint64_t>(Now() * 1000);
  platform::Context ctx(co);
  platform::ContextScope scope(ctx);
  auto& settings = ctx.Get<platform::Settings>();
  for (const std::string& a : o.settings) {
    std::string error;
    if (!settings.SetAssignment(a, &error)) {
      std::fprintf(stderr, "arena-cheat: bad --set %s: %s\n", a.c_str(), error.c_str());
      return 2;
    }
  }
  Morvet::Localization::Locale::Of(ctx).SetCurrentLanguage("English");
  Morvet::Connector probe;
  referee::RegisterHeadlessScenes(ctx, probe.gameVersion);
  net::ClientSettings cs;
  cs.regions.SetFallback(o.server);
  auto& network = ctx.Get<platform::Network>();
  network.Attach(std::make_unique<net::Client>(net::EnetTransportFactory(), Now, cs));
  net::Client& client = *network.client();
  auto& stored = ctx.Get<Morvet::ConnectionSettings>();
  stored.nickname = o.name;
  stored.fixedRegion.clear();
  if (o.cheat == "idle") client.SetAutoSyncScene(false);
  ctx.scenes().LoadScene("MainMenu");

  Outcome out;
  SpeedHack speed;
  bool searched = false;
  double nextCheat = 0, overAt = 0;
  const double end = Now() + o.seconds;
  while (Now() < end) {
    ctx.TickFromClock();
    if (o.cheat == "idle") client.SetAutoSyncScene(false);  // the connector turns it on again
    Morvet::Connector* connector = Morvet::Connector::instance(ctx);
    if (!searched && connector && client.InLobby()) {
      searched = true;
      connector->FindMatch();
    }
    Morvet::GameManager* gm = Morvet::GameManager::instance(ctx);
    // Out of range starts with the starting weapon of the shortest range
    // (whether it bought it or not), so that its victims are often beyond it.
    if (o.cheat == "out-of-range" && client.InRoom() && !(gm && gm->gameStarted)) {
      const auto& starting = Morvet::CharacterCatalog::Of(ctx).startingWeapons;
      const auto& combat = Morvet::CombatCatalog::Of(ctx);
      int shortest = 0;
      for (int i = 0; i < static_cast<int>(starting.size()); ++i) {
        const Morvet::WeaponData* w = combat.FindWeapon(starting[static_cast<std::size_t>(i)]);
        const Morvet::WeaponData* best = combat.FindWeapon(starting[static_cast<std::size_t>(shortest)]);
        if (w && best && Morvet::ProjectileRange(*w, 1000) < Morvet::ProjectileRange(*best, 1000)) shortest = i;
      }
      const net::Player* me = client.LocalPlayer();
      if (me && Morvet::ReadInt(me->props, Morvet::PlayerKeys::chosenWeapon, false) != shortest)
        client.SetLocalPlayerProperties({{Morvet::PlayerKeys::chosenWeapon, std::int32_t{shortest}}});
    }
    // Readiness is taken back from the match scene's load on, to hold the start.
    if (gm && client.InRoom() && !gm->gameStarted && o.cheat == "never-ready" && Now() >= nextCheat) {
      nextCheat = Now() + 0.5;
      Cheat(o, ctx, *gm, out);
    }
    if (gm && client.InRoom() && gm->gameStarted) {
      out.played = true;
      if (const net::Player* me = client.LocalPlayer()) {
        out.publishedKills = Morvet::ReadInt(me->props, Morvet::PlayerKeys::kills, false);
        out.publishedOtherScore = Morvet::ReadInt(me->props, Morvet::PlayerKeys::otherScore, false);
      }
      if (!gm->isGameOver && Now() >= nextCheat) {
        nextCheat = Now() + 0.5;
        Cheat(o, ctx, *gm, out);
      }
      // The speed hack moves its body every frame, back and forth across the map.
      if (o.cheat == "speed" && !gm->isGameOver) SpeedStep(ctx, *gm, speed, out, Now());
      if (gm->isGameOver && overAt == 0) overAt = Now();
    }
    if (overAt > 0 && Now() > overAt + 1) {
      out.over = true;
      break;
    }
    if ((out.played || o.cheat == "idle") && searched && !client.InRoom() &&
        client.State() != net::ClientState::Joining && !client.LeaveMessage().empty()) {
      out.removed = true;
      out.reason = client.LeaveMessage();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  nlohmann::ordered_json line{{"cheat", o.cheat},
                              {"attempts", out.attempts},
                              {"ownScreenHits", out.victimsHealthDropped},
                              {"played", out.played},
                              {"removed", out.removed},
                              {"reason", out.reason},
                              {"matchOver", out.over},
                              {"publishedKills", out.publishedKills},
                              {"publishedOtherScore", out.publishedOtherScore},
                              {"putBackOnOwnScreen", out.putBack}};
  std::printf("%s\n", line.dump().c_str());
  client.Disconnect();
  for (int i = 0; i < 10; ++i) {
    ctx.Tick(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "arena-cheat: %s wants a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--server") o.server = value();
    else if (a == "--cheat") o.cheat = value();
    else if (a == "--name") o.name = value();
    else if (a == "--seconds") o.seconds = std::atof(value().c_str());
    else if (a == "--set") o.settings.push_back(value());
    else {
      std::fprintf(stderr, "arena-cheat: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  const std::vector<std::string> known{"none",         "instant-kill", "foreign-weapon", "rapid-fire",
                                       "forged-score", "never-ready",  "idle",           "teleport",
                                       "speed",        "no-sight",     "out-of-range"};
  if (o.server.empty() || std::find(known.begin(), known.end(), o.cheat) == known.end()) {
    std::fprintf(stderr,
                 "arena-cheat: --server HOST:PORT and --cheat (none, instant-kill, foreign-weapon, rapid-fire, "
                 "forged-score, never-ready, idle, teleport, speed, no-sight, out-of-range) are needed\n");
    return 2;
  }
  referee::DeclareRefereeSettings();
  return Run(o);
}
