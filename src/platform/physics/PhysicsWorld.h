#pragma once
// The 2D physics of one client, on Box2D: a per-client service
// (`ctx.Get<PhysicsWorld>()`) stepped by the context's fixed step. Each step
// pushes moved transforms into the bodies, steps the simulation, writes body
// poses back to the transforms, then delivers the contacts of the step to the
// components of both objects (trigger enter/stay/exit, collision enter).
// Contacts are delivered after the step, so callbacks may create, remove and
// destroy anything.
//
// Contact rules: enter once per pair of colliders (not per shape); stay every
// step while a trigger pair overlaps, the step of the enter included; exit
// also when one side is disabled, deactivated or destroyed (at once, or at the
// next step for Destroy). Every live component of an active object hears,
// disabled ones included, and so does the object of the body a child
// collider rides on. As in Box2D, only pairs with a dynamic body touch.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Context.h"
#include "platform/physics/PhysicsTypes.h"

class b2World;
class b2Fixture;

namespace platform {

class PhysicsWorld final : public Subsystem {
 public:
  // Three Earth gravities: characters about one unit tall that walk at five
  // units per second fall and land crisply at this scale.
  static constexpr float kGravityScale = 3.0f;
  static constexpr Vec2 kDefaultGravity{0.0f, -9.81f * kGravityScale};
  // Length used for rays and sweeps given no (or an unbounded) distance.
  static constexpr float kMaxCastDistance = 100000.0f;

  explicit PhysicsWorld(Context& context);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec2 gravity() const;
  void SetGravity(Vec2 gravity);
  int velocityIterations = 8;
  int positionIterations = 3;

  // One simulation step of `dt` seconds (the context calls it at 50 Hz).
  void FixedStep(float dt) override;

  // Nearest hit of a ray from `origin` along `direction` over `distance`.
  // A ray that starts inside a collider reports it at distance 0.
  std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float distance = kMaxCastDistance,
                                    QueryFilter filter = {}) const;
  // Every collider on the ray once (its nearest hit), nearest first.
  std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float distance = kMaxCastDistance,
                                     QueryFilter filter = {}) const;
  // Nearest hit of a circle of `radius` swept from `origin` along `direction`;
  // `distance` of the hit is how far the centre travelled.
  std::optional<RaycastHit> CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kMaxCastDistance,
                                       QueryFilter filter = {}) const;

  // Colliders whose shapes overlap the circle / box / point (exact shape
  // tests, each collider once). The single forms return the first found.
  Collider* OverlapCircle(Vec2 center, float radius, QueryFilter filter = {}) const;
  std::vector<Collider*> OverlapCircleAll(Vec2 center, float radius, QueryFilter filter = {}) const;
  Collider* OverlapBox(Vec2 center, Vec2 size, float angleDegrees = 0, QueryFilter filter = {}) const;
  std::vector<Collider*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees = 0, QueryFilter filter = {}) const;
  Collider* OverlapPoint(Vec2 point, QueryFilter filter = {}) const;
  std::vector<Collider*> OverlapPointAll(Vec2 point, QueryFilter filter = {}) const;

  // Number of Box2D bodies alive (rigid bodies plus implicit static ones).
  int bodyCount() const;
  // True while Box2D is inside a step; body changes are then queued.
  bool locked() const;

  // The collider a Box2D fixture belongs to, or nullptr once it is gone.
  Collider* ColliderOf(const b2Fixture* fixture) const;

 private:
  friend class Collider;
  friend class Rigidbody2D;
  b2World& box2d();
  // Runs `op` now, or at the end of the current step when the world is locked.
  void RunUnlocked(std::function<void()> op);
  // Generational handle stored in fixture user data.
  std::uint64_t RegisterCollider(Collider& collider);
  void UnregisterCollider(std::uint64_t handle);
  Collider* ResolveCollider(std::uint64_t handle) const;
  void AddBody(Rigidbody2D& body);
  void RemoveBody(Rigidbody2D& body);
  void AddStaticCollider(Collider& collider);
  void RemoveStaticCollider(Collider& collider);
  // Delivers queued contact events now unless a step is running (used after
  // fixtures are removed, so exits reach the other side at once).
  void DeliverPendingContacts();
  // While a collider re-creates its shapes, its contacts are held rather than
  // ended: the next step resumes those still touching without a new enter,
  // and ends the others.
  void BeginReshape(std::uint64_t handle);
  void EndReshape();
  // Ends now the held contacts of a collider that leaves.
  void EndHeldContacts(std::uint64_t handle);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Context& context_;
};

}  // namespace platform
