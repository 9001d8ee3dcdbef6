// A character's combat: the owner's commands, the remote calls every client
// answers (shots, strikes, throws, hits, the dead zone, pickups, emotes) and
// death. The owner decides and announces; every client plays the act on its
// own copy. Damage is decided by the client that owns what hit and applied
// by every client to its copy of the victim.
#include <algorithm>

#include "net/Protocol.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/network/Network.h"
#include "platform/physics/Collider.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Arming.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Records.h"
#include "sim/combat/RpcArgs.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/match/GameManager.h"
#include "sim/match/KillData.h"
#include "sim/match/ParticipantIds.h"
#include "sim/match/RemoteCalls.h"

namespace Morvet {

namespace {

platform::Vec2 BodyPosition(const PlayerController& pc) {
  const MovementController* mc = pc.movementController.Get();
  return mc && mc->hasRigidbody() ? mc->position() : pc.transform().position().xy();
}

platform::Vec2 BodyVelocity(const PlayerController& pc) {
  const MovementController* mc = pc.movementController.Get();
  return mc ? mc->velocity() : platform::Vec2{};
}

// Participant number of the room's master client, 0 when unknown.
int MasterNumber(const GameManager* gm) {
  net::Client* c = gm ? gm->client() : nullptr;
  const net::Player* m = c ? c->MasterClient() : nullptr;
  return m ? m->number : 0;
}

// Whether the sender of `info` may send `call` to the character `pc`: its
// driver (owner, or the master client for a bot) or the master client, as
// the call declares. A refused call is logged.
template <class Call>
bool SenderMay(const PlayerController& pc, const Call& call, const platform::RpcInfo& info) {
  const int master = MasterNumber(pc.gm.Get());
  int allowed = 0;
  const char* role = "";
  switch (call.sender()) {
    case CallSender::Driver: {
      const platform::NetworkView* nv = pc.view();
      allowed = nv && !nv->isRoomObject() ? nv->ownerNumber() : master;
      role = "who does not drive this character";
      break;
    }
    case CallSender::Master:
      allowed = master;
      role = "who is not the master client";
      break;
    default: return true;
  }
  if (info.sender == allowed || allowed == 0) return true;
  platform::log::Warn("PlayerController: \"", call.name(), "\" from participant ", info.sender, ", ", role,
                      "; ignored");
  return false;
}

}  // namespace

// ---- owner commands ---------------------------------------------------------

void PlayerController::OwnerShootCommand() {
  if (platform::NetworkView* v = view())
    calls::Shoot.Send(*v, net::Target::All, ToNet(mousePos), ToNet(BodyPosition(*this)), ToNet(BodyVelocity(*this)));
}

void PlayerController::OwnerMeleeAttack() {
  if (curMeleeAttackRate < 1) return;
  if (platform::NetworkView* v = view()) calls::MeleeAttack.Send(*v, net::Target::All);
  curMeleeAttackRate = 0;
}

void PlayerController::OwnerThrowGrenade() {
  if (curGrenadeCount <= 0) return;
  --curGrenadeCount;
  if (platform::NetworkView* v = view()) calls::ThrowGrenade.Send(*v, net::Target::All);
}

void PlayerController::ApplyDamage(int fromPlayer, int value, bool gun) {
  if (platform::NetworkView* v = view()) calls::Hurt.Send(*v, net::Target::AllBuffered, fromPlayer, value, gun);
}

void PlayerController::OwnerShareHealth() {
  if (!isMine() || isDead) return;
  if (platform::NetworkView* v = view()) calls::UpdateOthers.Send(*v, net::Target::Others, health, shield);
}

// ---- remote-call answers ----------------------------------------------------

void PlayerController::Shoot(platform::Vec3 curMousePos, platform::Vec2 curPlayerPos, platform::Vec2 curVelocity) {
  mousePos = curMousePos;
  nMousePos = curMousePos;
  MovementController* mc = movementController.Get();
  if (mc) mc->SetPosition(curPlayerPos);
  networkPos = curPlayerPos;
  if (mc) mc->SetVelocity(curVelocity);
  if (Weapon* w = curWeapon.Get()) w->Shoot();
}

void PlayerController::MeleeAttack() {
  if (MeleeWeaponController* m = meleeWeapon.Get()) m->Attack(isMine(), this);
}

void PlayerController::ThrowGrenade() {
  CharacterEvents::Of(context()).grenadeThrown.Raise(this);
  if (!isMine()) return;
  const platform::GameObject* point = grenadePoint.Get();
  const platform::GameObject* handler = weaponHandler.Get();
  if (!point || !handler) {
    platform::log::Warn("PlayerController: no grenade point or weapon handler; the grenade is not thrown");
    return;
  }
  const platform::Vec3 at = point->transform().position();
  const platform::Vec2 throwVector = (at.xy() - handler->transform().position().xy()) * grenadeThrowForce;
  context().Get<platform::Network>().Instantiate(grenadePrefab, at, 0, 0,
                                                 {ToNet(throwVector), std::int32_t{playerID()}});
}

void PlayerController::Hurt(int fromPlayer, int value, bool gun) {
  // Hits replayed to a late joiner reach its copy before the copy has
  // started (and filled its health): they take effect right after that.
  if (!started()) {
    Invoke("Hurt", 0, [this, fromPlayer, value, gun] { Hurt(fromPlayer, value, gun); });
    return;
  }
  GameManager* g = gm.Get();
  if (!g || g->isGameOver || invulnerable()) return;
  int damage = value;
  if (gun) {
    const WeaponData* w = ResolveWeaponCode(*this, value);
    platform::log::Debug(" WEAPON NAM = ", w ? w->name : std::string("?"));
    damage = w ? w->damage : 0;
  }
  const int excess = damage - shield;
  shield = std::max(shield - damage, 0);
  if (excess >= 1) health -= excess;
  const platform::Vec3 at = weaponHandler ? weaponHandler->transform().position() : transform().position();
  CharacterEvents::Of(context()).hurt.Raise(CharacterHurt{this, fromPlayer, damage, at});
  if (isPlayerOurs())
    if (MatchHud* hud = g->ui()) hud->Hurt();
  // An attacker who has left has no record any more: the victim then counts
  // as its own killer.
  lastDamageDealer = RecordOf(*g, fromPlayer);
  if (!lastDamageDealer) lastDamageDealer = playerInstance;
}

void PlayerController::UpdateOthers(int curHealth, int curShield) {
  // Like a hit, a report that reaches a copy before it started (and filled
  // its health) takes effect right after that.
  if (!started()) {
    Invoke("UpdateOthers", 0, [this, curHealth, curShield] { UpdateOthers(curHealth, curShield); });
    return;
  }
  health = curHealth;
  shield = curShield;
}

void PlayerController::TriggerDeadZone(platform::Vec2 position) {
  if (MovementController* mc = movementController.Get()) mc->SetPosition(position);
  else transform().SetPosition(position);
  networkPos = position;
  DeadZoned();
}

void PlayerController::DeadZoned() {
  health = 0;
  lastDamageDealer = playerInstance;
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (map && !map->deadZoneVFX.empty() && world().HasBlueprint(map->deadZoneVFX))
    world().Instantiate(map->deadZoneVFX, {transform().position().x, g->deadZoneOffset, 0});
}

void PlayerController::GrabWeapon(int id, int getFromSpawnPoint) {
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (!map) return;
  const int count = static_cast<int>(map->spawnableWeapons.size());
  int index = id;
  if (getFromSpawnPoint != -1) {
    if (getFromSpawnPoint < 0 || getFromSpawnPoint >= static_cast<int>(map->weaponSpawnPoints.size())) {
      platform::log::Warn("GrabWeapon: no weapon spawn point ", getFromSpawnPoint, "; ignored");
      return;
    }
    index = map->weaponSpawnPoints[static_cast<std::size_t>(getFromSpawnPoint)].onlySpawnThisHere;
  }
  if (index < 0 || index >= count) {
    platform::log::Warn("GrabWeapon: weapon ", id, " / spawn point ", getFromSpawnPoint, " names no weapon; ignored");
    return;
  }
  const std::string& weaponId = map->spawnableWeapons[static_cast<std::size_t>(index)];
  DisarmItem();
  if (!ArmCharacter(*this, weaponId)) return;
  originalWeapon = weaponId;
  lastWeaponId = index;
}

void PlayerController::ReceivePowerUp(int id, int getFromSpawnPoint) {
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (!map) return;
  int index = id;
  if (getFromSpawnPoint != -1) {
    if (getFromSpawnPoint < 0 || getFromSpawnPoint >= static_cast<int>(map->powerUpSpawnPoints.size())) {
      platform::log::Warn("ReceivePowerUp: no power-up spawn point ", getFromSpawnPoint, "; ignored");
      return;
    }
    index = map->powerUpSpawnPoints[static_cast<std::size_t>(getFromSpawnPoint)].onlySpawnThisHere;
  }
  if (index < 0 || index >= static_cast<int>(map->spawnablePowerUps.size())) {
    platform::log::Warn("ReceivePowerUp: power-up ", id, " / spawn point ", getFromSpawnPoint,
                        " names nothing; ignored");
    return;
  }
  const PowerUp* p = CombatCatalog::Of(context()).FindPowerUp(map->spawnablePowerUps[static_cast<std::size_t>(index)]);
  if (!p) {
    platform::log::Warn("ReceivePowerUp: no data for power-up \"",
                        map->spawnablePowerUps[static_cast<std::size_t>(index)], "\"");
    return;
  }
  const int maxHealth = characterData() ? characterData()->maxHealth : health;
  health = p->fullRefillHealth ? maxHealth : std::clamp(health + p->addedHealth, 0, maxHealth);
  shield = p->fullRefillShield ? maxShield : std::clamp(shield + p->addedShield, 0, maxShield);
  curGrenadeCount += p->addedGrenade;
  if (Weapon* w = curWeapon.Get(); w && p->fullRefillAmmo) w->curAmmo = w->stats.ammo;
  if (platform::NetworkView* v = view()) calls::UpdateOthers.Send(*v, net::Target::Others, health, shield);
}

void PlayerController::Die() {
  GameManager* g = gm.Get();
  if (g && !g->isGameOver) {
    PlayerController* killer = g->GetPlayerControllerOfPlayer(lastDamageDealer.get());
    const bool keepsScore = killer && (killer->isPlayerOurs() || (killer->isBot() && g->IsMasterClient()));
    if (killer && killer != this && killer->playerID() != playerID() && keepsScore) {
      const int n = killer->curMultikill + 1;
      killer->curMultikill = n;
      killer->curMultikillDelay = g->multikillDuration;
      if (const KillData* entry = MultikillEntry(g->multiKillMessages, n))
        g->AddScore(*lastDamageDealer, false, false, entry->bonusScore);
    }
    // Nobody hurt it: the death counts as its own.
    const int killerId = lastDamageDealer ? lastDamageDealer->playerID : playerID();
    g->SomeoneDied(playerID(), killerId);
    if (isMine()) ScheduleRemoval();
  }
  for (platform::Collider* c : gameObject().GetComponentsInChildren<platform::Collider>(true)) c->SetEnabled(false);
  if (MovementController* mc = movementController.Get()) mc->DestroyRigidbody();
  AnnounceInvulnerability(false);
}

void PlayerController::Emote(int emote) {
  // The bubble drops it while it is missing, showing or cooling down.
  CharacterEvents::Of(context()).emote.Raise(CharacterEmote{this, emote});
}

// ---- registration -----------------------------------------------------------

void PlayerController::RegisterCombatRpcs() {
  platform::NetworkView* v = view();
  if (!v) return;
  // The owner's client (the master client for a bot) announces the
  // character's own acts; a call from anyone else is refused.
  calls::Shoot.Handle(*v, *this, [this](const platform::RpcInfo& info, net::Vec3 aim, net::Vec2 pos, net::Vec2 vel) {
    if (SenderMay(*this, calls::Shoot, info)) Shoot(ToVec3(aim), ToVec2(pos), ToVec2(vel));
  });
  calls::MeleeAttack.Handle(*v, *this, [this](const platform::RpcInfo& info) {
    if (SenderMay(*this, calls::MeleeAttack, info)) MeleeAttack();
  });
  calls::ThrowGrenade.Handle(*v, *this, [this](const platform::RpcInfo& info) {
    if (SenderMay(*this, calls::ThrowGrenade, info)) ThrowGrenade();
  });
  calls::Hurt.Handle(*v, *this, [this](const platform::RpcInfo& info, std::int32_t from, std::int32_t value, bool gun) {
    // A hit is sent by the attacker's own client (the master client for a bot).
    GameManager* g = gm.Get();
    const int expected = g && g->IsBotId(from) ? MasterNumber(g) : HumanNumberOf(from);
    if (info.sender != expected && expected != 0) {
      platform::log::Warn("PlayerController: \"Hurt\" in the name of participant ", from, " sent by ", info.sender,
                          "; ignored");
      return;
    }
    Hurt(from, value, gun);
  });
  calls::UpdateOthers.Handle(*v, *this, [this](const platform::RpcInfo& info, std::int32_t h, std::int32_t s) {
    // Every client that applied a power-up reports the result; the owner's
    // and the master client's reports are taken, the others are redundant.
    const platform::NetworkView* nv = view();
    const int master = MasterNumber(gm.Get());
    const bool trusted =
        info.sender == master || master == 0 || (nv && !nv->isRoomObject() && info.sender == nv->ownerNumber());
    if (trusted) UpdateOthers(h, s);
  });
  calls::TriggerDeadZone.Handle(*v, *this, [this](const platform::RpcInfo& info, net::Vec2 pos) {
    if (SenderMay(*this, calls::TriggerDeadZone, info)) TriggerDeadZone(ToVec2(pos));
  });
  calls::GrabWeapon.Handle(*v, *this, [this](const platform::RpcInfo& info, std::int32_t id, std::int32_t point) {
    if (SenderMay(*this, calls::GrabWeapon, info)) GrabWeapon(id, point);
  });
  calls::ReceivePowerUp.Handle(*v, *this, [this](const platform::RpcInfo& info, std::int32_t id, std::int32_t point) {
    if (SenderMay(*this, calls::ReceivePowerUp, info)) ReceivePowerUp(id, point);
  });
  calls::Emote.Handle(*v, *this, [this](const platform::RpcInfo& info, std::int32_t e) {
    if (SenderMay(*this, calls::Emote, info)) Emote(e);
  });
}

}  // namespace Morvet
