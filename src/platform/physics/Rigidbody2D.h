#pragma once
// A Box2D body driving its game object's transform. Colliders on the object
// and on its children attach to it. The body exists while the component is
// enabled and active; settings made before that are applied when it is made.
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

class b2Body;

namespace platform {

class PhysicsWorld;

class Rigidbody2D final : public Component {
 public:
  explicit Rigidbody2D(BodyType type = BodyType::Dynamic) : type_(type) {}
  ~Rigidbody2D() override;

  BodyType bodyType() const { return type_; }
  void SetBodyType(BodyType type);

  // World position and rotation (degrees) of the body. The setters teleport.
  Vec2 position() const;
  void SetPosition(Vec2 position);
  float rotation() const;
  void SetRotation(float degrees);

  Vec2 velocity() const;
  void SetVelocity(Vec2 velocity);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);

  // Mass is explicit (default 1) unless useAutoMass, where it comes from the
  // colliders' area × density.
  float mass() const;
  void SetMass(float mass);
  bool useAutoMass() const { return autoMass_; }
  void SetUseAutoMass(bool on);

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  bool fixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool on);
  float linearDrag() const { return linearDrag_; }
  void SetLinearDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Continuous collision against other moving bodies (fast projectiles).
  bool continuous() const { return continuous_; }
  void SetContinuous(bool on);

  void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(float torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  // A body that is not simulated keeps its place but neither moves, collides
  // nor triggers; its colliders stay attached.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool on);

  // True while the Box2D body exists.
  bool hasBody() const { return body_ != nullptr; }
  const std::vector<Collider*>& attachedColliders() const { return colliders_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Collider;
  friend class PhysicsWorld;
  void CreateBody();
  void DestroyBody();
  void ApplyMass();
  // Pushes a transform moved by game code into the body (teleport).
  void SyncFromTransform();
  // Writes the simulated pose back to the transform.
  void SyncToTransform();
  void RememberTransform();

  PhysicsWorld* physics_ = nullptr;
  b2Body* body_ = nullptr;
  std::vector<Collider*> colliders_;
  BodyType type_;
  Vec2 velocity_{};
  float angularVelocity_ = 0;
  float mass_ = 1;
  bool autoMass_ = false;
  float gravityScale_ = 1;
  bool fixedRotation_ = false;
  float linearDrag_ = 0;
  float angularDrag_ = 0.05f;
  bool continuous_ = false;
  bool simulated_ = true;
  bool awake_ = true;
  Vec3 lastPosition_{};
  float lastRotation_ = 0;
};

}  // namespace platform
