#pragma once
// A started match on the harness with helpers to find each client's copy of
// a character, hold characters still in open air and drive their triggers.
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Rigidbody2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/character/PlayerControls.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Projectile.h"
#include "sim/combat/Weapon.h"
#include "sim/data/CombatData.h"
#include "sim/match/CallChecks.h"
#include "sim/match/MatchRoom.h"

namespace test {

class CombatRoom {
 public:
  using Peer = MatchRoom::Peer;

  // `humans` clients join (the first is the master client), then `bots`
  // bots; the match is started and running when this returns. With
  // `leaversFirst`, that many people join and leave right after the first
  // one, so the later people get participant numbers that far on.
  // `scene` makes each client's match scene (the simulation's alone by default).
  CombatRoom(int humans, int bots = 0, float invulnerability = 0, int maxPlayers = 0, int leaversFirst = 0,
             SceneSetup scene = RegisterSimulationScene)
      : room(maxPlayers > 0 ? maxPlayers : humans + bots, 60, MatchRoom::Fast(), scene),
        invulnerability_(invulnerability) {
    room.onClientMade = [this](Peer& p) { SetInvulnerability(p); };
    for (int i = 0; i < humans; ++i) {
      Join(std::string(1, static_cast<char>('a' + i)) + "client");
      for (int k = 0; i == 0 && k < leaversFirst; ++k) room.Leave(Join("leaver" + std::to_string(k)));
    }
    if (bots > 0) room.AddBots(bots);
    room.Start();
    ok = room.RunUntil([&] { return room.AllStarted(); }, 15);
    for (Peer* p : room.peers) MatchRoom::StopPointerAim(p);  // aims are placed by hand
    StopBotBrains();                                          // bots are placed and aimed by hand too
    room.RunFor(0.5);
  }

  void StopBotBrains() {
    for (Peer* p : room.peers)
      if (Morvet::GameManager* gm = MatchRoom::Gm(p))
        for (auto& ref : gm->playerControllers)
          if (Morvet::PlayerController* pc = ref.Get(); pc && pc->ai) pc->ai->SetEnabled(false);
  }

  Peer& Join(const std::string& name) { return room.Join(name); }

  void SetInvulnerability(Peer& p) {
    p.context->Get<platform::Settings>().Set("match.invulnerabilityDuration", std::to_string(invulnerability_));
  }

  static Morvet::GameManager* Gm(Peer* p) { return MatchRoom::Gm(p); }
  Peer* master() const { return room.peers.front(); }
  int Number(Peer* p) const { return p->client->LocalNumber(); }
  // The participant id of the person on `p`.
  int Id(Peer* p) const { return Gm(p)->HumanId(Number(p)); }

  // `seenBy`'s copy of the character of participant `id`, or nullptr.
  static Morvet::PlayerController* Pc(Peer* seenBy, int id) {
    Morvet::GameManager* gm = Gm(seenBy);
    if (!gm) return nullptr;
    for (auto& ref : gm->playerControllers)
      if (Morvet::PlayerController* pc = ref.Get(); pc && pc->playerID() == id && !pc->isDead) return pc;
    return nullptr;
  }
  // The client that drives participant `id`'s character.
  Peer* OwnerOf(int id) const {
    for (Peer* p : room.peers)
      if (Morvet::PlayerController* pc = Pc(p, id); pc && pc->isMine()) return p;
    return nullptr;
  }

  // Holds `id`'s character weightless at `at` (feet), aiming at `aim`, and
  // runs until every client's copy stands there.
  void Place(int id, platform::Vec2 at, platform::Vec3 aim) {
    Peer* owner = OwnerOf(id);
    ASSERT_NE(owner, nullptr) << "no owner for participant " << id;
    Morvet::PlayerController* pc = Pc(owner, id);
    Morvet::MovementController* mc = pc->movementController.Get();
    ASSERT_NE(mc, nullptr);
    if (platform::Rigidbody2D* body = mc->body()) body->SetGravityScale(0);
    mc->SetVelocity({});
    // Every copy moves at once, as through a portal.
    for (Peer* p : room.peers)
      if (Morvet::PlayerController* copy = Pc(p, id)) copy->Teleport(at);
    pc->mousePos = aim;
    pc->nMousePos = aim;
    room.RunUntil(
        [&] {
          for (Peer* p : room.peers) {
            Morvet::PlayerController* copy = Pc(p, id);
            if (!copy || platform::Vec2::Distance(copy->transform().position().xy(), at) > 0.02f) return false;
          }
          return true;
        },
        3);
    room.h.Step(3);  // facing and aim follow
  }

  // From `from`'s client, hits participant `id`'s character in the name of
  // participant `by` with the largest damage a hit can deal, as often as it
  // takes to kill it (as `from` sees its health and shield).
  static void Kill(Peer* from, int id, int by) {
    Morvet::PlayerController* victim = Pc(from, id);
    ASSERT_NE(victim, nullptr) << "no character of participant " << id << " on " << from->name;
    const int most = Morvet::LargestDamage(Morvet::CombatCatalog::Of(*from->context));
    for (int left = victim->health + victim->shield; left > 0; left -= most) victim->ApplyDamage(by, most, false);
  }

  // Health of participant `id` on every client, in client order.
  std::vector<int> Healths(int id) const {
    std::vector<int> out;
    for (Peer* p : room.peers) {
      Morvet::PlayerController* pc = Pc(p, id);
      out.push_back(pc ? pc->health : -999);
    }
    return out;
  }

  // Active, still flying projectiles on `p`.
  static int Flying(Peer* p) {
    int n = 0;
    Morvet::GameManager* gm = Gm(p);
    Morvet::ObjectPooler* pooler = gm ? gm->pooler.Get() : nullptr;
    if (!pooler) return 0;
    for (auto& pool : pooler->pools)
      for (auto& obj : pool.pooledObjects)
        if (obj && obj->activeSelf())
          if (auto* proj = obj->GetComponent<Morvet::Projectile>(); proj && !proj->ended()) ++n;
    return n;
  }

  // Every grenade on `p`.
  static std::vector<Morvet::GrenadeController*> Grenades(Peer* p) {
    return p->context->world().FindObjectsOfType<Morvet::GrenadeController>();
  }

  // The human on `p` holds the trigger while `held` says so.
  static void Trigger(Peer* p, std::function<bool()> held) {
    p->context->Get<Morvet::PlayerControls>().SetFeed([held](Morvet::PlayerControls& c) { c.shoot = held(); });
  }

  void RunFor(double s) { room.RunFor(s); }
  bool RunUntil(const std::function<bool()>& done, double s) { return room.RunUntil(done, s); }

  MatchRoom room;
  bool ok = false;

 private:
  float invulnerability_;
};

// Open air over the middle of the first map, with nothing solid around.
inline constexpr platform::Vec2 kAirLeft{26, 33};
inline constexpr platform::Vec2 kAirRight{32, 33};

}  // namespace test
