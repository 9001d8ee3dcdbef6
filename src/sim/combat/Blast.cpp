#include "sim/combat/Blast.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

int BlastDamage(float dist, float radius, int damage) {
  if (radius <= 0 || damage <= 0) return 0;
  // Met at 1 of radius 4, a damage of 30 gives 0.75 * 30 = 22.5, which rounds to the even 22.
  const float f = 1 - dist / radius;
  if (f <= 0) return 0;
  return RoundHalfEven(f * static_cast<float>(damage));
}

float BlastHitDistance(const platform::PhysicsWorld& physics, platform::Vec2 centre, float radius,
                       const platform::GameObject& target) {
  const platform::Vec2 toward = target.transform().position().xy() - centre;
  // The length is squared, so this means closer than 1e-6, where no usable ray direction is left.
  if (toward.SqrLength() < 1e-12f) {
    // Centred on the object itself: full strength if a collider of it is here.
    for (platform::Collider* c : physics.OverlapPointAll(centre))
      if (&c->gameObject() == &target) return 0;
    return -1;
  }
  for (const platform::RaycastHit& hit : physics.RaycastAll(centre, toward.Normalized(), radius))
    if (hit.collider && &hit.collider->gameObject() == &target) return hit.distance;
  return -1;
}

}  // namespace Morvet
