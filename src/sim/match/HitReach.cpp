#include "sim/match/HitReach.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/data/CombatData.h"

namespace Morvet {

namespace {

// Where a character is hit or shoots from, above its feet: its middle, and
// near its head and feet.
constexpr float kMiddle = kCharacterBodySize.y / 2;
constexpr float kBodyPoints[] = {kMiddle, kCharacterBodySize.y - 0.15f, 0.15f};
// Units a hit may lie beyond its projectile's flight from the shooter's feet:
// the muzzle ahead of the body, the target's body around its feet and the
// rounding of published positions.
constexpr float kRangeSlack = 2.5f;
// How far ahead of the shooter's middle its muzzle may be.
constexpr float kMuzzleReach = 1.4f;

}  // namespace

float ProjectileRange(const WeaponData& weapon, float unbounded) {
  const double t = weapon.projectileLifetime, v = weapon.projectileSpeed, a = weapon.projectileAcceleration;
  if (t <= 0) return unbounded;
  // A slowing projectile goes no further once it stops.
  const double flight = a < 0 ? std::min(t, v / -a) : t;
  return static_cast<float>(std::max(0.0, v * flight + 0.5 * a * flight * flight));
}

bool ClearLine(const platform::PhysicsWorld& physics, const platform::Transform* solids, platform::Vec2 a,
               platform::Vec2 b) {
  const platform::Vec2 d = b - a;
  const float length = d.Length();
  if (!solids || length < 1e-5f) return true;
  platform::QueryFilter filter;
  filter.includeTriggers = false;
  for (const platform::RaycastHit& hit : physics.RaycastAll(a, d / length, length, filter))
    if (hit.collider && hit.collider->transform().parent() == solids) return false;
  return true;
}

Reach ShotReach(const platform::PhysicsWorld& physics, const platform::Transform* solids, platform::Vec2 from,
                float range, const std::vector<platform::Vec2>& targets) {
  const platform::Vec2 eye = from + platform::Vec2{0, kMiddle};
  bool inRange = false;
  for (const platform::Vec2& t : targets) {
    if (platform::Vec2::Distance(eye, t + platform::Vec2{0, kMiddle}) > range + kRangeSlack) continue;
    inRange = true;
    for (float up : kBodyPoints) {
      const platform::Vec2 aim = t + platform::Vec2{0, up};
      // From the shooter's middle, or from its muzzle ahead of it (past a
      // corner it stands at).
      const platform::Vec2 d = aim - eye;
      const float length = d.Length();
      const platform::Vec2 muzzle = length > kMuzzleReach ? eye + d * (kMuzzleReach / length) : eye;
      if (ClearLine(physics, solids, eye, aim) || (ClearLine(physics, solids, muzzle, aim) &&
                                                   ClearLine(physics, solids, eye + platform::Vec2{0, 0.3f}, muzzle)))
        return Reach::Met;
    }
  }
  return inRange ? Reach::Blocked : Reach::OutOfRange;
}

bool WithinBlast(platform::Vec2 centre, float radius, const std::vector<platform::Vec2>& targets) {
  return std::any_of(targets.begin(), targets.end(), [&](const platform::Vec2& t) {
    return platform::Vec2::Distance(centre, t + platform::Vec2{0, kMiddle}) <= radius + kRangeSlack;
  });
}

}  // namespace Morvet
