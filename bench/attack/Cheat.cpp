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
// room waits for nobody), teleport (shots from far away positions), none.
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
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"
#include "referee/Referee.h"
#include "referee/RefereeService.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CombatData.h"
#include "sim/match/CallChecks.h"
#include "sim/match/GameManager.h"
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
};

Morvet::PlayerController* Own(Morvet::GameManager& gm) { return gm.ourPlayer.Get(); }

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
                              {"publishedOtherScore", out.publishedOtherScore}};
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
                                       "forged-score", "never-ready",  "idle",           "teleport"};
  if (o.server.empty() || std::find(known.begin(), known.end(), o.cheat) == known.end()) {
    std::fprintf(stderr,
                 "arena-cheat: --server HOST:PORT and --cheat (none, instant-kill, foreign-weapon, "
                 "forged-score, never-ready, idle, teleport) are needed\n");
    return 2;
  }
  referee::DeclareRefereeSettings();
  return Run(o);
}
