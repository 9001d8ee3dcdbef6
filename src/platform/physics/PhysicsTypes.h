#pragma once
// Plain value types shared by the physics components and queries.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody2D;

enum class BodyType { Dynamic, Kinematic, Static };

// Force: applied over the next step (mass × acceleration).
// Impulse: an instant change of momentum (mass × velocity change).
enum class ForceMode { Force, Impulse };

// Every layer bit set: the default layer mask of queries and contact filters.
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// Which colliders a query may report.
struct QueryFilter {
  std::uint32_t layerMask = kAllLayers;  // tested against Collider::category()
  bool includeTriggers = true;
};

// Axis-aligned box in world space.
struct Bounds {
  Vec2 min{}, max{};
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// One hit of a ray or circle sweep. `collider` stays valid until the end of
// the frame (destroyed objects are swept there).
struct RaycastHit {
  Collider* collider = nullptr;
  Vec2 point{};        // where the ray or swept circle touches the collider
  Vec2 normal{};       // surface normal at the point (against the cast direction)
  float distance = 0;  // from the origin along the cast
  float fraction = 0;  // distance / cast length
  explicit operator bool() const { return collider != nullptr; }
};

// A solid contact as seen by one side (`collider` is the other side).
struct Collision {
  Collider* collider = nullptr;       // the other collider
  Collider* otherCollider = nullptr;  // this side's collider
  Rigidbody2D* rigidbody = nullptr;   // the other collider's body, if any
  std::vector<Vec2> points;           // world contact points (up to two)
  Vec2 normal{};                      // from the other collider toward this one
  Vec2 relativeVelocity{};            // other side's velocity minus this side's
  GameObject& gameObject() const;     // the other collider's object
};

}  // namespace platform
