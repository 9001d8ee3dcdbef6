#include "sim/match/CallChecks.h"

#include <algorithm>
#include <cmath>

#include "network/NetworkView.h"
#include "platform/core/Component.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CombatData.h"
#include "sim/data/Emotes.h"
#include "sim/match/GameManager.h"
#include "sim/room/ParticipantIds.h"
#include "sim/room/RoomRoles.h"

namespace Morvet {

namespace {

GameManager* MatchOf(const CallScope& scope) { return GameManager::instance(scope.receiver.context()); }

const GameMap* MapOf(const CallScope& scope) {
  const GameManager* gm = MatchOf(scope);
  return gm ? gm->getActiveMap() : nullptr;
}

const PlayerController* CharacterOf(const CallScope& scope) {
  return dynamic_cast<const PlayerController*>(&scope.receiver);
}

bool InList(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

bool HasWeapon(const CallScope& scope, const GameMap& map, int item) {
  return InList(item, map.spawnableWeapons.size()) &&
         CombatCatalog::Of(scope.receiver.context()).FindWeapon(map.spawnableWeapons[static_cast<std::size_t>(item)]);
}

bool HasPowerUp(const CallScope& scope, const GameMap& map, int item) {
  return InList(item, map.spawnablePowerUps.size()) &&
         CombatCatalog::Of(scope.receiver.context()).FindPowerUp(map.spawnablePowerUps[static_cast<std::size_t>(item)]);
}

// A bot acts through the master client of the moment; a person through
// their own client.
std::int32_t AttackerNumber(const CallScope& scope, std::int32_t named) {
  const GameManager* gm = MatchOf(scope);
  if (gm && gm->IsBotId(named)) return scope.view.masterNumber();
  return HumanNumberOf(named);
}

}  // namespace

const char* SenderName(CallSender sender) {
  switch (sender) {
    case CallSender::Anyone: return "anyone";
    case CallSender::Driver: return "the client that drives the object";
    case CallSender::Master: return "the master client";
    case CallSender::Attacker: return "the client of the participant it names";
    case CallSender::Judged: return "the referee, or for the referee the client of the participant it names";
  }
  return "nobody";
}

std::int32_t AllowedSender(CallSender sender, const CallScope& scope, std::int32_t named) {
  switch (sender) {
    case CallSender::Anyone: return scope.info.sender;
    case CallSender::Driver: return scope.view.driverNumber();
    case CallSender::Master: return scope.view.masterNumber();
    case CallSender::Attacker: return AttackerNumber(scope, named);
    case CallSender::Judged: {
      const GameManager* gm = MatchOf(scope);
      const net::Client* c = gm ? gm->client() : nullptr;
      if (!c || !RefereedRoom(*c)) return AttackerNumber(scope, named);
      if (IsRefereeClient(*c) && scope.info.sender != c->LocalNumber()) return AttackerNumber(scope, named);
      return scope.view.masterNumber();
    }
  }
  return 0;
}

int LargestDamage(const CombatCatalog& combat) {
  int most = std::max(combat.melee.damage, combat.grenade.damage);
  for (const WeaponData& w : combat.weapons) most = std::max(most, w.damage);
  return most;
}

namespace check {

bool IsFinite2(const CallScope&, const net::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool IsFinite3(const CallScope&, const net::Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsParticipant(const CallScope& scope, const std::int32_t& id) {
  const GameManager* gm = MatchOf(scope);
  if (!gm) return false;
  if (gm->IsBotId(id)) return true;
  const int number = HumanNumberOf(id);
  const net::Client* client = gm->client();
  return number != 0 && gm->HumanId(number) == id && client && client->FindPlayer(number);
}

bool IsEmote(const CallScope&, const std::int32_t& emote) { return InList(emote, kEmoteNames.size()); }

bool IsMapWeapon(const CallScope& scope, const std::int32_t& item) {
  const GameMap* map = MapOf(scope);
  return map && HasWeapon(scope, *map, item);
}

bool IsWeaponPoint(const CallScope& scope, const std::int32_t& point) {
  if (point == -1) return true;
  const GameMap* map = MapOf(scope);
  return map && InList(point, map->weaponSpawnPoints.size()) &&
         HasWeapon(scope, *map, map->weaponSpawnPoints[static_cast<std::size_t>(point)].onlySpawnThisHere);
}

bool IsMapPowerUp(const CallScope& scope, const std::int32_t& item) {
  const GameMap* map = MapOf(scope);
  return map && HasPowerUp(scope, *map, item);
}

bool IsPowerUpPoint(const CallScope& scope, const std::int32_t& point) {
  if (point == -1) return true;
  const GameMap* map = MapOf(scope);
  return map && InList(point, map->powerUpSpawnPoints.size()) &&
         HasPowerUp(scope, *map, map->powerUpSpawnPoints[static_cast<std::size_t>(point)].onlySpawnThisHere);
}

bool IsHealth(const CallScope& scope, const std::int32_t& health) {
  const PlayerController* pc = CharacterOf(scope);
  if (!pc) return false;
  int full = 0;
  for (const PlayerController::Character& c : pc->characters)
    if (c.data) full = std::max(full, c.data->maxHealth);
  return health <= full;
}

bool IsShield(const CallScope& scope, const std::int32_t& shield) {
  const PlayerController* pc = CharacterOf(scope);
  return pc && shield >= 0 && shield <= pc->maxShield;
}

bool IsHitValue(const CallScope& scope, const std::tuple<std::int32_t, std::int32_t, bool>& hit) {
  const auto& [from, value, weaponCode] = hit;
  if (!weaponCode) return value >= 0 && value <= LargestDamage(CombatCatalog::Of(scope.receiver.context()));
  const PlayerController* pc = CharacterOf(scope);
  return pc && ResolveWeaponCode(*pc, value);
}

}  // namespace check

}  // namespace Morvet
