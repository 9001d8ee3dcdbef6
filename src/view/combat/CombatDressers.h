#pragma once
// The view's half of the objects combat makes in a match: dressers that give
// every copy of the simulation's combat blueprints its look and sound before
// it wakes. The weapons get their picture, muzzle flash and shot sounds,
// the projectiles their picture, the grenade its picture and bounce sound,
// the pickups their stand and item pictures, and the characters' melee part
// its weapon picture and swing sound.
#include <string>

namespace platform {
class Context;
class World;
}  // namespace platform

namespace Morvet {

// Adds the dressers to `world` (once per client), from the combat data of
// `ctx`; `characterBlueprint` names the character the melee part is on.
void DressCombatBlueprints(platform::Context& ctx, platform::World& world, const std::string& characterBlueprint);

}  // namespace Morvet
