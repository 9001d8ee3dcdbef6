// A character's combat: the owner's commands, the remote calls every client
// answers (shots, strikes, throws, hits, the dead zone, pickups, emotes) and
// death. The owner decides and announces; every client plays the act on its
// own copy. Damage is decided by the client that owns what hit and applied
// by every client to its copy of the victim.
#include <algorithm>

#include "net/Protocol.h"
#include "platform/audio/AudioSource.h"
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

}  // namespace

// ---- owner commands ---------------------------------------------------------

void PlayerController::OwnerShootCommand() {
  if (platform::NetworkView* v = view())
    v->Rpc("Shoot", net::Target::All, {ToNet(mousePos), ToNet(BodyPosition(*this)), ToNet(BodyVelocity(*this))});
}

void PlayerController::OwnerMeleeAttack() {
  if (curMeleeAttackRate < 1) return;
  if (platform::NetworkView* v = view()) v->Rpc("MeleeAttack", net::Target::All);
  curMeleeAttackRate = 0;
}

void PlayerController::OwnerThrowGrenade() {
  if (curGrenadeCount <= 0) return;
  --curGrenadeCount;
  if (platform::NetworkView* v = view()) v->Rpc("ThrowGrenade", net::Target::All);
}

void PlayerController::ApplyDamage(int fromPlayer, int value, bool gun) {
  if (platform::NetworkView* v = view())
    v->Rpc("Hurt", net::Target::AllBuffered, {std::int32_t{fromPlayer}, std::int32_t{value}, gun});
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
  if (platform::AudioSource* a = aus.Get(); a && throwGrenadeSFX) a->PlayOneShot(throwGrenadeSFX);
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
  if (!hurtSFX.empty())
    if (platform::AudioSource* a = aus.Get()) {
      const int pick = context().random().RangeExclusive(0, static_cast<int>(hurtSFX.size()));
      a->PlayOneShot(hurtSFX[static_cast<std::size_t>(pick)]);
    }
  if (isPlayerOurs())
    if (MatchHud* hud = g->ui()) hud->Hurt();
  // An attacker who has left has no record any more: the victim then counts
  // as its own killer.
  lastDamageDealer = RecordOf(*g, fromPlayer);
  if (!lastDamageDealer) lastDamageDealer = playerInstance;
}

void PlayerController::UpdateOthers(int curHealth, int curShield) {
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
  if (Weapon* w = curWeapon.Get(); w && p->fullRefillAmmo) w->curAmmo = w->ammo;
  if (platform::NetworkView* v = view())
    v->Rpc("UpdateOthers", net::Target::Others, {std::int32_t{health}, std::int32_t{shield}});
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
  if (platform::GameObject* ind = invulnerabilityIndicator.Get()) ind->SetActive(false);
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
  auto fromOwner = [this](const platform::RpcInfo& info, const char* what) {
    const platform::NetworkView* nv = view();
    const int owner = nv && !nv->isRoomObject() ? nv->ownerNumber() : MasterNumber(gm.Get());
    if (info.sender == owner || owner == 0) return true;
    platform::log::Warn("PlayerController: \"", what, "\" from participant ", info.sender,
                        ", who does not drive this character; ignored");
    return false;
  };
  auto fromMaster = [this](const platform::RpcInfo& info, const char* what) {
    const int master = MasterNumber(gm.Get());
    if (info.sender == master || master == 0) return true;
    platform::log::Warn("PlayerController: \"", what, "\" from participant ", info.sender,
                        ", who is not the master client; ignored");
    return false;
  };
  v->RegisterRpc(*this, "Shoot", [this, fromOwner](const net::Values& a, const platform::RpcInfo& info) {
    net::Vec3 aim;
    net::Vec2 pos, vel;
    if (fromOwner(info, "Shoot") && ReadArgs(a, "Shoot", aim, pos, vel)) Shoot(ToVec3(aim), ToVec2(pos), ToVec2(vel));
  });
  v->RegisterRpc(*this, "MeleeAttack", [this, fromOwner](const net::Values& a, const platform::RpcInfo& info) {
    if (fromOwner(info, "MeleeAttack") && ReadArgs(a, "MeleeAttack")) MeleeAttack();
  });
  v->RegisterRpc(*this, "ThrowGrenade", [this, fromOwner](const net::Values& a, const platform::RpcInfo& info) {
    if (fromOwner(info, "ThrowGrenade") && ReadArgs(a, "ThrowGrenade")) ThrowGrenade();
  });
  v->RegisterRpc(*this, "Hurt", [this](const net::Values& a, const platform::RpcInfo& info) {
    std::int32_t from = 0, value = 0;
    bool gun = false;
    if (!ReadArgs(a, "Hurt", from, value, gun)) return;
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
  v->RegisterRpc(*this, "UpdateOthers", [this](const net::Values& a, const platform::RpcInfo& info) {
    // Every client that applied a power-up reports the result; the owner's
    // and the master client's reports are taken, the others are redundant.
    const platform::NetworkView* nv = view();
    const int master = MasterNumber(gm.Get());
    const bool trusted =
        info.sender == master || master == 0 || (nv && !nv->isRoomObject() && info.sender == nv->ownerNumber());
    std::int32_t h = 0, s = 0;
    if (trusted && ReadArgs(a, "UpdateOthers", h, s)) UpdateOthers(h, s);
  });
  v->RegisterRpc(*this, "TriggerDeadZone", [this, fromOwner](const net::Values& a, const platform::RpcInfo& info) {
    net::Vec2 pos;
    if (fromOwner(info, "TriggerDeadZone") && ReadArgs(a, "TriggerDeadZone", pos)) TriggerDeadZone(ToVec2(pos));
  });
  v->RegisterRpc(*this, "GrabWeapon", [this, fromMaster](const net::Values& a, const platform::RpcInfo& info) {
    std::int32_t id = 0, point = 0;
    if (fromMaster(info, "GrabWeapon") && ReadArgs(a, "GrabWeapon", id, point)) GrabWeapon(id, point);
  });
  v->RegisterRpc(*this, "ReceivePowerUp", [this, fromMaster](const net::Values& a, const platform::RpcInfo& info) {
    std::int32_t id = 0, point = 0;
    if (fromMaster(info, "ReceivePowerUp") && ReadArgs(a, "ReceivePowerUp", id, point)) ReceivePowerUp(id, point);
  });
  v->RegisterRpc(*this, "Emote", [this, fromOwner](const net::Values& a, const platform::RpcInfo& info) {
    std::int32_t e = 0;
    if (fromOwner(info, "Emote") && ReadArgs(a, "Emote", e)) Emote(e);
  });
}

}  // namespace Morvet
