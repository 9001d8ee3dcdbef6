#include "sim/combat/WeaponCode.h"

#include "platform/core/Log.h"
#include "sim/character/PlayerController.h"
#include "sim/data/CharacterData.h"
#include "sim/data/CombatData.h"
#include "sim/match/GameManager.h"

namespace Morvet {

const WeaponData* ResolveWeaponCode(const PlayerController& resolver, int code) {
  const CombatCatalog& catalog = CombatCatalog::Of(resolver.context());
  if (code >= 0) {
    GameManager* gm = GameManager::instance(resolver.context());
    GameMap* map = gm ? gm->getActiveMap() : nullptr;
    if (!map || code >= static_cast<int>(map->spawnableWeapons.size())) return nullptr;
    return catalog.FindWeapon(map->spawnableWeapons[static_cast<std::size_t>(code)]);
  }
  // Code -1 gives body 0 and -3 gives body 2; adding 1 before negating keeps even the lowest int
  // from overflowing.
  const std::size_t body = static_cast<std::size_t>(-(code + 1));
  if (body >= resolver.characters.size() || !resolver.characters[body].data) return nullptr;
  return catalog.FindWeapon(resolver.characters[body].data->startingWeapon);
}

int WeaponDamage(const PlayerController& resolver, int code) {
  const WeaponData* w = ResolveWeaponCode(resolver, code);
  if (!w) {
    platform::log::Warn("weapon code ", code, " names no weapon here; the hit deals no damage");
    return 0;
  }
  return w->damage;
}

// The first match wins if the map lists a weapon twice. Without a map, body 2 sends -3.
int WeaponCodeFor(const GameMap* map, std::string_view weaponId, int characterIndex) {
  if (map)
    for (std::size_t i = 0; i < map->spawnableWeapons.size(); ++i)
      if (map->spawnableWeapons[i] == weaponId) return static_cast<int>(i);
  return -characterIndex - 1;
}

}  // namespace Morvet
