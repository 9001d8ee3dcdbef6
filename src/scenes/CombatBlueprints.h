#pragma once
// The objects combat makes in a match and how the match scene gets them:
// weapon objects ("Weapon/<id>"), pooled projectiles ("Projectile/<id>") and
// effects ("Effect/<name>"), the damage number ("DamagePopup"), the grenade
// and the two pickups (network objects, by the names in the combat data),
// and the scene's pooler and item spawner.
namespace platform {
class Context;
class World;
}  // namespace platform

namespace Morvet {

class GameManager;

// Registers every combat blueprint in `world`, from the combat data of `ctx`.
void RegisterCombatBlueprints(platform::Context& ctx, platform::World& world);
// Creates the match scene's pooler and item spawner and hands them to `gm`.
void InstallCombat(platform::Context& ctx, platform::World& world, GameManager& gm);

}  // namespace Morvet
