#pragma once
// The geometry of a hit the referee judges: how far a weapon's projectile
// flies, whether a line between two points is clear of the map's solid
// ground (the engine's ray queries), and whether a shot, a blast or a strike
// could have met a target somewhere along the target's recent track.
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class PhysicsWorld;
class Transform;
}  // namespace platform

namespace Morvet {

struct WeaponData;

enum class Reach { Met, OutOfRange, Blocked };

// The distance a projectile of `weapon` covers in its lifetime (it may slow
// to a stop); `unbounded` for one that flies until it leaves the map.
float ProjectileRange(const WeaponData& weapon, float unbounded);

// Whether the segment from `a` to `b` meets no solid collider under `solids`
// (the map's ground object); with no ground every line is clear.
bool ClearLine(const platform::PhysicsWorld& physics, const platform::Transform* solids, platform::Vec2 a,
               platform::Vec2 b);

// Whether a shot fired by a character standing at `from` (its feet) could
// have met a character standing at one of `targets` (their feet): within
// `range` of it and in its line of sight (from the shooter's middle to the
// target's head, middle or feet). Met if any target position does.
Reach ShotReach(const platform::PhysicsWorld& physics, const platform::Transform* solids, platform::Vec2 from,
                float range, const std::vector<platform::Vec2>& targets);

// Whether a character standing at one of `targets` is within `radius` of a
// blast centred at `centre`.
bool WithinBlast(platform::Vec2 centre, float radius, const std::vector<platform::Vec2>& targets);

}  // namespace Morvet
