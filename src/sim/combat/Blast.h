#pragma once
// The reach test shared by exploding projectiles and grenades: how far from
// the blast centre a ray toward `target` first meets one of that object's
// own colliders. Nothing else on the ray gives cover.
#include "platform/core/Math.h"

namespace platform {
class GameObject;
class PhysicsWorld;
}  // namespace platform

namespace Morvet {

// The damage of a blast met `dist` from its centre: full at the centre,
// falling linearly to 0 at `radius`, rounded with halves to even.
int BlastDamage(float dist, float radius, int damage);

// Distance to the first hit on `target`'s colliders within `radius`, or -1.
float BlastHitDistance(const platform::PhysicsWorld& physics, platform::Vec2 centre, float radius,
                       const platform::GameObject& target);

}  // namespace Morvet
