#pragma once
// The character blueprint of the game: the simulation's half (body, collider,
// controllers, weapon handler, grenade point, bot brain) dressed by the
// view's half (cosmetic layers, animated legs, footsteps, invulnerability
// glow, sound source, spawn flash).
#include <string>

#include "sim/character/CharacterBlueprint.h"

namespace platform {
class World;
}

namespace Morvet {

void RegisterCharacterBlueprint(platform::World& world, const std::string& name = kCharacterBlueprint);

}  // namespace Morvet
