#pragma once
// The character blueprint the match creates over the network for every
// participant, as the simulation needs it: a physics body with its collider
// tagged "Player", the movement and player controllers filled from the
// character data (one body per playable character), the aim pivot with the
// grenade point, the combat parts and the bot brain. Everything a headless
// match needs; the view dresses copies of it (World::AddDresser).
#include <string>

#include "platform/core/Math.h"

namespace platform {
class World;
}

namespace Morvet {

inline constexpr const char* kCharacterBlueprint = "Player";

// Body layout in world units; the character's position is at its feet.
inline constexpr platform::Vec2 kCharacterBodySize{0.7f, 1.3f};
// How far ahead of the weapon handler a grenade leaves the hand.
inline constexpr float kGrenadePointReach = 0.5f;

void RegisterCharacterSimulation(platform::World& world, const std::string& name = kCharacterBlueprint);

}  // namespace Morvet
