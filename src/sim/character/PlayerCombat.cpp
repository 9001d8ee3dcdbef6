// A character's combat: the owner's commands, the remote calls every client
// answers (shots, strikes, throws, hits, the dead zone, pickups, emotes) and
// death. The owner decides and announces; every client plays the act on its
// own copy. Damage is decided by the client that owns what hit and applied
// by every client to its copy of the victim.
#include <algorithm>

#include "net/Protocol.h"
#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Arming.h"
#include "sim/combat/CombatEvents.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Records.h"
#include "sim/combat/RpcArgs.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CombatData.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"
#include "sim/room/KillData.h"
#include "sim/room/RoomRoles.h"

namespace Morvet {

namespace {

platform::Vec2 BodyPosition(const PlayerController& pc) {
  const MovementController* mc = pc.movementController.Get();
  return mc && mc->hasRigidbody() ? mc->position() : pc.transform().position().xy();
}

// Where the referee holds the character at `now`: its track, else its copy.
platform::Vec2 RefereePosition(const PlayerController& pc, double now) {
  if (std::optional<platform::Vec2> at = pc.motion.At(now)) return *at;
  return BodyPosition(pc);
}

// The fastest grenade throw of the character: its throw force over the reach
// of the grenade point, on the grenade's mass.
float ThrowSpeed(const PlayerController& pc) {
  const float mass = CombatCatalog::Of(pc.context()).grenade.mass;
  return pc.grenadeThrowForce * kGrenadePointReach / (mass > 0 ? mass : 1.0f);
}

platform::Vec2 BodyVelocity(const PlayerController& pc) {
  const MovementController* mc = pc.movementController.Get();
  return mc ? mc->velocity() : platform::Vec2{};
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

void PlayerController::ApplyDamage(int fromPlayer, int value, bool gun, net::Target target) {
  // By default in the server's order on every client, the attacker's too, so
  // that every screen sees the same hits, deaths and kill feed in one order.
  platform::NetworkView* v = view();
  if (!v) return;
  const net::Client* c = context().Get<platform::Network>().client();
  if (c && RefereedRoom(*c) && !c->IsMasterClient()) {
    target = net::Target::MasterClient;
    CombatEvents::Of(context()).hitClaimed.Raise(fromPlayer);
  }
  calls::Hurt.Send(*v, target, fromPlayer, value, gun);
}

void PlayerController::JudgeHit(int sender, int fromPlayer, int value, bool gun) {
  if (const std::string why = HitRefusal(*this, fromPlayer, value, gun); !why.empty()) {
    context().Get<ClaimLedger>().Refused(sender, calls::Hurt.name(), why);
    return;
  }
  ApplyDamage(fromPlayer, value, gun);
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
  if (const net::Client* c = context().Get<platform::Network>().client(); c && IsRefereeClient(*c)) {
    const double now = RefereeClock(context());
    context().Get<ClaimLedger>().GrenadeThrown(playerID(), now, RefereePosition(*this, now), ThrowSpeed(*this));
  }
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
  if (isPlayerOurs()) g->events.localPlayerHurt.Raise();
  // An attacker who has left has no record any more: its id still names the
  // killer, so the death is not taken for a suicide.
  lastDamageDealer = RecordOf(*g, fromPlayer);
  lastDamageDealerId = fromPlayer;
  // A death is known when the call that caused it arrives, not at the next
  // frame: two deaths of one frame then reach the kill feed in the calls'
  // order, which is the same on every client.
  DetectDeath();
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
  DetectDeath();
}

void PlayerController::TriggerDeadZone(platform::Vec2 position) {
  if (MovementController* mc = movementController.Get()) mc->SetPosition(position);
  else transform().SetPosition(position);
  networkPos = position;
  DeadZoned();
}

void PlayerController::PutBack(platform::Vec2 position) {
  MovementController* mc = movementController.Get();
  if (mc) {
    mc->SetPosition(position);
    mc->SetVelocity({0, 0});
  }
  transform().SetPosition({position.x, position.y, transform().position().z});
  networkPos = latestPos = positionAtLastPacket = position;
}

void PlayerController::DeadZoned() {
  health = 0;
  lastDamageDealer = playerInstance;
  lastDamageDealerId = playerID();
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (map)
    CombatEvents::Of(context()).effect.Raise(
        {EffectKind::DeadZone, map->deadZoneVFX, {transform().position().x, g->deadZoneOffset, 0}});
  DetectDeath();
}

// The dispatch admits only an item of the map's list and -1 or a spawn point
// that holds an item of its own, both with data in the combat catalogue.
void PlayerController::GrabWeapon(int id, int getFromSpawnPoint) {
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (!map) return;
  const int index = getFromSpawnPoint == -1
                        ? id
                        : map->weaponSpawnPoints[static_cast<std::size_t>(getFromSpawnPoint)].onlySpawnThisHere;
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
  const int index = getFromSpawnPoint == -1
                        ? id
                        : map->powerUpSpawnPoints[static_cast<std::size_t>(getFromSpawnPoint)].onlySpawnThisHere;
  const PowerUp* p = CombatCatalog::Of(context()).FindPowerUp(map->spawnablePowerUps[static_cast<std::size_t>(index)]);
  const int maxHealth = characterData() ? characterData()->maxHealth : health;
  health = p->fullRefillHealth ? maxHealth : std::clamp(health + p->addedHealth, 0, maxHealth);
  shield = p->fullRefillShield ? maxShield : std::clamp(shield + p->addedShield, 0, maxShield);
  curGrenadeCount += p->addedGrenade;
  if (Weapon* w = curWeapon.Get(); w && p->fullRefillAmmo) w->curAmmo = w->stats.ammo;
  // Every client applied it; the driving client's result is the one shared.
  if (platform::NetworkView* v = view(); v && isMine())
    calls::UpdateOthers.Send(*v, net::Target::Others, health, shield);
}

void PlayerController::Die() {
  GameManager* g = gm.Get();
  if (g && !g->isGameOver) {
    PlayerController* killer = g->GetPlayerControllerOfPlayer(lastDamageDealer.get());
    // The chain is kept on the killer's own client, for its popup, and on the
    // master client, which publishes everyone's stats and so adds the bonus.
    const bool keepsChain = killer && (killer->isPlayerOurs() || g->IsMasterClient());
    if (killer && killer != this && killer->playerID() != playerID() && keepsChain) {
      const int n = killer->curMultikill + 1;
      killer->curMultikill = n;
      killer->curMultikillDelay = g->multikillDuration;
      if (killer->isPlayerOurs()) g->events.localMultikill.Raise(n);
      const KillData* entry = MultikillEntry(g->multiKillMessages, n);
      if (entry && g->IsMasterClient() && !g->ScoringClosed())
        g->AddScore(*lastDamageDealer, false, false, entry->bonusScore);
    }
    // Nobody hurt it: the death counts as its own.
    const int killerId = lastDamageDealer ? lastDamageDealer->playerID : lastDamageDealerId.value_or(playerID());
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
  // Who may send each call and the range of its values are checked where it
  // arrives (RemoteCalls.h).
  calls::Shoot.Handle(*v, *this, [this](const platform::RpcInfo& info, net::Vec3 aim, net::Vec2 pos, net::Vec2 vel) {
    // On the referee a player's shot backs its hits, if its weapon has ammo.
    const net::Client* c = context().Get<platform::Network>().client();
    // From where its character can be.
    if (c && IsRefereeClient(*c) && info.sender != c->LocalNumber()) {
      const Weapon* w = curWeapon.Get();
      if (w && w->started() && w->curAmmo < 1)
        return context().Get<ClaimLedger>().Refused(info.sender, calls::Shoot.name(), "a shot with no ammo");
      if (!JudgeMove(*this, info.sender, ToVec2(pos), calls::Shoot.name())) return;
      context().Get<ClaimLedger>().Fired(playerID(), RefereeClock(context()), ToVec2(pos));
    }
    Shoot(ToVec3(aim), ToVec2(pos), ToVec2(vel));
  });
  calls::MeleeAttack.Handle(*v, *this, [this](const platform::RpcInfo& info) {
    // On the referee a player's strike backs its hits.
    const net::Client* c = context().Get<platform::Network>().client();
    if (c && IsRefereeClient(*c) && info.sender != c->LocalNumber()) {
      const double now = RefereeClock(context());
      context().Get<ClaimLedger>().Struck(playerID(), now, RefereePosition(*this, now));
    }
    MeleeAttack();
  });
  calls::ThrowGrenade.Handle(*v, *this, [this](const platform::RpcInfo&) { ThrowGrenade(); });
  calls::Hurt.Handle(*v, *this, [this](const platform::RpcInfo& info, std::int32_t from, std::int32_t value, bool gun) {
    // On the referee a player's hit is a claim; its own confirmation applies.
    const net::Client* c = context().Get<platform::Network>().client();
    if (c && IsRefereeClient(*c) && info.sender != c->LocalNumber()) return JudgeHit(info.sender, from, value, gun);
    if (c && RefereedRoom(*c) && info.sender == c->MasterNumber()) CombatEvents::Of(context()).hitConfirmed.Raise(from);
    Hurt(from, value, gun);
  });
  calls::UpdateOthers.Handle(*v, *this,
                             [this](const platform::RpcInfo&, std::int32_t h, std::int32_t s) { UpdateOthers(h, s); });
  calls::TriggerDeadZone.Handle(*v, *this,
                                [this](const platform::RpcInfo&, net::Vec2 pos) { TriggerDeadZone(ToVec2(pos)); });
  calls::PutBack.Handle(*v, *this, [this](const platform::RpcInfo&, net::Vec2 pos) { PutBack(ToVec2(pos)); });
  calls::GrabWeapon.Handle(
      *v, *this, [this](const platform::RpcInfo&, std::int32_t id, std::int32_t point) { GrabWeapon(id, point); });
  calls::ReceivePowerUp.Handle(
      *v, *this, [this](const platform::RpcInfo&, std::int32_t id, std::int32_t point) { ReceivePowerUp(id, point); });
  calls::Emote.Handle(*v, *this, [this](const platform::RpcInfo&, std::int32_t e) { Emote(e); });
}

}  // namespace Morvet
