#pragma once
// What combat puts on a character: the held firearm (made from its weapon
// blueprint under the weapon handler) and the melee part.
#include <string>

namespace Morvet {

class PlayerController;
class Weapon;

// Makes the weapon of `weaponId` the held weapon (the old one stays unless
// removed first); nullptr when there is no such weapon.
Weapon* ArmCharacter(PlayerController& pc, const std::string& weaponId);
// Removes the held weapon object, if any.
void DisarmCharacter(PlayerController& pc);
// The weapon code `pc` sends for its starting weapon `weaponId` on the
// active map (see WeaponCode.h).
int StartingWeaponCode(const PlayerController& pc, const std::string& weaponId);
// Adds the melee part (beside the weapon handler) to a character being built.
void AddCombatParts(PlayerController& pc);

}  // namespace Morvet
