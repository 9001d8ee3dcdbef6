#pragma once
// The character blueprint the match creates over the network for every
// participant: a physics body with its collider tagged "Player", one sprite
// body per playable character with its animator, the aim pivot with the
// grenade point, the invulnerability indicator, an audio source, and the
// movement and player controllers, filled from the character data.
#include <string>

namespace platform {
class World;
}

namespace Morvet {

inline constexpr const char* kCharacterBlueprint = "Player";

void RegisterCharacterBlueprint(platform::World& world, const std::string& name = kCharacterBlueprint);

}  // namespace Morvet
