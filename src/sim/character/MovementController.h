#pragma once
// Moves one character through the physics world: turns the horizontal input
// into the body's horizontal velocity, probes for ground under the feet every
// frame and performs jumps. Only the owner of the character drives the body;
// on every other client the body is made heavy and weightless so the state
// stream can place it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Collider;
class Rigidbody2D;
struct RaycastHit;
}  // namespace platform

namespace Morvet {

class MovementController : public platform::Component {
 public:
  float groundCheckerRadius = 0;
  platform::Vec2 groundCheckerOffset;
  float moveSpeed = 0;
  float jumpForce = 0;
  // This client drives the body. It may change during a match (a bot's body
  // passes to the new master client): the body's weight follows it.
  bool isMine = false;

  bool allowJump() const { return allowJump_; }
  void SetAllowJump(bool on) { allowJump_ = on; }
  bool isGrounded() const { return isGrounded_; }
  void SetGrounded(bool on) { isGrounded_ = on; }
  // True while the body reference is set and the body still exists.
  bool hasRigidbody() const;
  // The smoothed movement value (only x is used).
  platform::Vec2 movement() const { return m_; }
  float inputX() const { return inputX_; }
  // Body velocity and position; zero without a body, writes then ignored.
  platform::Vec2 velocity() const;
  void SetVelocity(platform::Vec2 v);
  platform::Vec2 position() const;
  void SetPosition(platform::Vec2 p);
  platform::Rigidbody2D* body() const;
  // The body's own gravity scale, also while a hold or a copy's weightlessness has it off.
  float ownGravityScale() const { return ownGravityScale_; }

  // Horizontal input for this frame, normally -1..1.
  void InputMovement(float x) { inputX_ = x; }
  // Vertical velocity becomes jumpForce; clears allowJump. Does not test
  // grounding: the caller does.
  void Jump();
  // Removes this component and then the physics body (death, menu preview).
  void DestroyRigidbody();

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  platform::Ref<platform::Rigidbody2D> rg_;
  bool allowJump_ = false;
  platform::Vec2 m_;
  bool isGrounded_ = false;
  float inputX_ = 0;
  // The body's own mass and gravity, put back when this client takes it over.
  float ownMass_ = 1;
  float ownGravityScale_ = 1;
  bool remoteBody_ = false;
  // Standing on a walkable slope; held still there, the body's gravity is
  // off until it moves again.
  bool onSlope_ = false;
  bool heldStill_ = false;
  // The body's solid shape: where its bottom is.
  platform::Ref<platform::Collider> shape_;

  // Makes the body a weightless copy, or gives it back its own mass and
  // gravity once this client drives it.
  void FollowDriver();
  // The slope found by the ray from `rayOrigin` under the centre touches the body.
  bool TouchesSlope(const platform::RaycastHit& hit, platform::Vec2 rayOrigin) const;
};

}  // namespace Morvet
