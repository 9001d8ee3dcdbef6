#pragma once
// The simulation's half of the objects combat makes in a match: weapon
// objects ("Weapon/<id>") with their shoot point, pooled projectiles
// ("Projectile/<id>"), the grenade and the two pickups (network objects, by
// the names in the combat data), and the scene's pooler and item spawner.
// Their look and sound are added by the view's dressers of the same names.
namespace platform {
class Context;
class World;
}  // namespace platform

namespace Morvet {

class GameManager;

// Blueprint name of a projectile's object for a projectile id ("Projectile/bullet").
inline constexpr const char* kProjectileBlueprintPrefix = "Projectile/";

// Registers every combat blueprint in `world`, from the combat data of `ctx`.
void RegisterCombatBlueprints(platform::Context& ctx, platform::World& world);
// Creates the match scene's pooler and item spawner and hands them to `gm`.
void InstallCombat(platform::Context& ctx, platform::World& world, GameManager& gm);

}  // namespace Morvet
