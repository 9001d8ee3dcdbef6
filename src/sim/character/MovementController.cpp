#include "sim/character/MovementController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace Morvet {

using platform::Vec2;

namespace {
// A remote copy's body is heavy and weightless: the state stream places it
// and nothing it touches pushes it around.
constexpr float kRemoteMass = 1000;
// The slope ray: how far below the feet it looks, and the steepest walkable
// slope (cosine of 45 degrees).
constexpr float kSlopeReach = 0.35f;
constexpr float kWalkableSlopeCos = 0.707f;
constexpr float kFlat = 0.999f;  // a surface whose normal is at least this upright is level
// Falling faster than this, a grounded body is still landing.
constexpr float kLandingSpeed = 1.0f;
}  // namespace

void MovementController::Awake() {
  if (!rg_) rg_ = GetComponent<platform::Rigidbody2D>();
  if (platform::Rigidbody2D* rb = rg_.Get()) {
    ownMass_ = rb->mass();
    ownGravityScale_ = rb->gravityScale();
  }
}

platform::Rigidbody2D* MovementController::body() const { return rg_.Get(); }

bool MovementController::hasRigidbody() const { return rg_.Get() != nullptr; }

Vec2 MovementController::velocity() const {
  platform::Rigidbody2D* rb = rg_.Get();
  return rb ? rb->velocity() : Vec2{};
}

void MovementController::SetVelocity(Vec2 v) {
  if (platform::Rigidbody2D* rb = rg_.Get()) rb->SetVelocity(v);
}

Vec2 MovementController::position() const {
  platform::Rigidbody2D* rb = rg_.Get();
  return rb ? rb->position() : Vec2{};
}

void MovementController::SetPosition(Vec2 p) {
  if (platform::Rigidbody2D* rb = rg_.Get()) rb->SetPosition(p);
}

void MovementController::Jump() {
  platform::Rigidbody2D* rb = rg_.Get();
  if (!rb) return;
  rb->SetVelocity({rb->velocity().x, jumpForce});
  allowJump_ = false;
}

void MovementController::DestroyRigidbody() {
  platform::Rigidbody2D* rb = rg_.Get();
  world().Destroy(this);
  if (rb) world().Destroy(rb);
  rg_.Reset();
}

void MovementController::Update() {
  const float dt = time().deltaTime;
  if (isMine) {
    if (isGrounded_) {
      m_.x = inputX_;
    } else {
      // In the air the last input fades out at one unit per second.
      const float from = inputX_ != 0 ? inputX_ : m_.x;
      m_.x = platform::math::MoveTowards(from, 0, dt);
    }
    if (platform::Rigidbody2D* rb = rg_.Get(); rb && remoteBody_) {
      rb->SetMass(ownMass_);
      rb->SetGravityScale(ownGravityScale_);
      remoteBody_ = false;
    }
  } else if (platform::Rigidbody2D* rb = rg_.Get()) {
    rb->SetMass(kRemoteMass);
    rb->SetGravityScale(0);
    remoteBody_ = true;
  }

  allowJump_ = true;
  isGrounded_ = false;
  const Vec2 centre = transform().position().xy() + groundCheckerOffset;
  auto& physics = context().Get<platform::PhysicsWorld>();
  for (platform::Collider* c : physics.OverlapCircleAll(centre, groundCheckerRadius)) {
    if (c->CompareTag("JumpPad")) allowJump_ = false;
    if (&c->gameObject() != &gameObject() && !c->isTrigger() && !c->CompareTag("Portal")) isGrounded_ = true;
  }
  // On a slope the box rests on one corner, its feet above the probe's
  // reach: a short ray finds the walkable slope under them.
  onSlope_ = false;
  if (rg_ && rg_->velocity().y <= 0.1f) {
    const Vec2 feet = transform().position().xy();
    for (const platform::RaycastHit& hit : physics.RaycastAll({feet.x, feet.y + 0.05f}, {0, -1}, kSlopeReach)) {
      // Level geometry only: standing on another character is the probe's business.
      if (!hit.collider || hit.collider->isTrigger() || hit.collider->CompareTag("Portal") ||
          hit.collider->CompareTag("Player") || &hit.collider->gameObject() == &gameObject())
        continue;
      if (hit.normal.y >= kWalkableSlopeCos && hit.normal.y < kFlat) {
        isGrounded_ = true;
        onSlope_ = true;
      }
      break;
    }
  }
}

void MovementController::FixedUpdate() {
  if (!isMine) return;
  platform::Rigidbody2D* rb = rg_.Get();
  if (!rb) return;
  // Standing on a slope without input holds the body where it is: without
  // friction a character left there slid off, into the gap below if there was one.
  if (onSlope_ && m_.x == 0 && rb->velocity().y <= 0 && rb->velocity().y > -kLandingSpeed) {
    if (!heldStill_) {
      gravityScale_ = rb->gravityScale();
      heldStill_ = true;
    }
    rb->SetGravityScale(0);
    rb->SetVelocity({0, 0});
    return;
  }
  if (heldStill_) {
    rb->SetGravityScale(gravityScale_);
    heldStill_ = false;
  }
  rb->SetVelocity({m_.x * (moveSpeed / 10), rb->velocity().y});
}

}  // namespace Morvet
