#pragma once
// Base of the 2D colliders. A collider attaches its shapes to the nearest
// Rigidbody2D on its object or its parents (keeping its pose relative to that
// body), or to an implicit static body of its own. Shapes exist while the
// component is enabled and active. Triggers report overlaps without pushing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

class b2Body;
class b2Fixture;

namespace platform {

class PhysicsWorld;
class ShapeBuilder;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool on);
  // Shape offset in the object's local space.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  // Used for the body's mass when it has useAutoMass.
  float density() const { return density_; }
  void SetDensity(float density);

  // Layer bit of this collider: `1 << gameObject().layer` unless set.
  std::uint32_t category() const;
  void SetCategory(std::uint32_t bits);
  // Categories this collider touches (both sides must accept each other).
  std::uint32_t collidesWith() const { return collidesWith_; }
  void SetCollidesWith(std::uint32_t mask);

  // The object's tag ("Player", "Pickup", ...).
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // The body the shapes are on, or nullptr for the implicit static body.
  Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
  // True while the shapes exist in the physics world.
  bool hasShapes() const { return !fixtures_.empty(); }
  // World AABB of the shapes (empty at the object's position without shapes).
  Bounds bounds() const;
  bool OverlapPoint(Vec2 worldPoint) const;

  void OnEnable() override;
  void OnDisable() override;

  // Engine side.
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

 protected:
  Collider() = default;
  // Describes the shapes in the object's local space (offset not yet applied).
  virtual void BuildShapes(ShapeBuilder& builder) const = 0;
  // Re-creates the shapes after a change of their description.
  void Rebuild();

 private:
  friend class Rigidbody2D;
  friend class PhysicsWorld;
  friend class ShapeBuilder;
  PhysicsWorld& physics();
  Rigidbody2D* FindBodyOwner() const;
  void Attach();
  void Detach();
  // Moves to another body if a nearer one appeared or the current one left.
  void Reattach();
  void ApplyMaterial();
  // Implicit static body: follows the transform when game code moves it.
  void SyncStaticBody();
  // Rebuilds the shapes when the object's pose relative to the body, or its
  // scale, changed; moves them when the object was re-parented.
  void SyncShapePose();
  struct Pose {
    Vec2 position{};
    float rotation = 0;
    Vec2 scale{1, 1};
  };
  Pose CurrentPose() const;

  PhysicsWorld* physics_ = nullptr;
  std::uint64_t handle_ = 0;
  b2Body* body_ = nullptr;
  bool ownsBody_ = false;
  Rigidbody2D* rigidbody_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  bool live_ = false;
  Pose pose_;
  bool trigger_ = false;
  Vec2 offset_{};
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  bool categorySet_ = false;
  std::uint32_t category_ = 1;
  std::uint32_t collidesWith_ = kAllLayers;
};

}  // namespace platform
