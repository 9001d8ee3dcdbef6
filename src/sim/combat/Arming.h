#pragma once
// What combat puts on a character: the held firearm (made from its weapon
// blueprint under the weapon handler) and the melee part with the combat
// sounds.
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
// Adds the melee part (under the weapon handler's parent) and the hurt and
// throw sounds to a character being built.
void AddCombatParts(PlayerController& pc);

}  // namespace Morvet
