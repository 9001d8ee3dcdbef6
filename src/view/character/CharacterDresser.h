#pragma once
// The view's half of the character blueprint: a dresser that adds to every
// copy, before it wakes, the character's sound source, the cosmetic layers,
// one animated legs layer per body (with its footsteps and hat point), the
// invulnerability glow and the CharacterLook that holds them; and the spawn
// flash blueprint. The looks listener then follows the simulation's events.
#include <string>

#include "sim/character/CharacterBlueprint.h"

namespace platform {
class World;
}

namespace Morvet {

// Dresses copies of the blueprint `name` (once per name and world).
void RegisterCharacterDresser(platform::World& world, const std::string& name = kCharacterBlueprint);

}  // namespace Morvet
