#pragma once
// Weapon codes name a weapon the same way on every client. A code of 0 or
// more indexes the active map's spawnable weapons; a negative code c names
// the starting weapon of character body -c-1 in the resolving character's
// list of bodies (every character object lists the same bodies in order).
#include <string>
#include <string_view>

namespace Morvet {

class GameMap;
class PlayerController;
struct WeaponData;

// The weapon `code` names for `resolver`, or nullptr.
const WeaponData* ResolveWeaponCode(const PlayerController& resolver, int code);
// Its damage; a code that names nothing is logged and deals 0.
int WeaponDamage(const PlayerController& resolver, int code);
// The code a character of body `characterIndex` sends for weapon `weaponId`:
// its index in the map's spawnable weapons, else the body's starting-weapon
// code (-characterIndex - 1).
int WeaponCodeFor(const GameMap* map, std::string_view weaponId, int characterIndex);

}  // namespace Morvet
