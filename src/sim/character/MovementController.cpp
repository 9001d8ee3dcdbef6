#include "sim/character/MovementController.h"

#include <cmath>
#include <optional>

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
// The slope ray: how far it looks from just over the feet (a box resting on
// its corner on a 45-degree slope has its centre 0.35 above the slope), and
// the steepest walkable slope (cosine of 45 degrees).
constexpr float kSlopeReach = 0.5f;
constexpr float kWalkableSlopeCos = 0.707f;
constexpr float kFlat = 0.999f;  // a surface whose normal is at least this upright is level
// A body whose lowest corner is at most this far above the slope stands on
// it (resting, the physics keeps about 0.01 between the two).
constexpr float kSlopeContact = 0.025f;
// The strip under the bottom of the box in which anything solid holds it up:
// how far below it reaches, how far up into the box, and how far in from its
// sides it stays (a wall it touches is not ground).
constexpr float kBottomReach = 0.04f;
constexpr float kBottomInside = 0.01f;
constexpr float kBottomInset = 0.05f;
// How far in from the box's sides the corner rays start.
constexpr float kCornerInset = 0.02f;
// Falling faster than this, a grounded body is still landing.
constexpr float kLandingSpeed = 1.0f;
}  // namespace

void MovementController::Awake() {
  if (!rg_) rg_ = GetComponent<platform::Rigidbody2D>();
  if (platform::Rigidbody2D* rb = rg_.Get()) {
    ownMass_ = rb->mass();
    ownGravityScale_ = rb->gravityScale();
  }
  for (platform::Collider* c : gameObject().GetComponents<platform::Collider>())
    if (!c->isTrigger()) {
      shape_ = c;
      break;
    }
}

void MovementController::FollowDriver() {
  platform::Rigidbody2D* rb = rg_.Get();
  if (!rb) return;
  if (!isMine) {
    rb->SetMass(kRemoteMass);
    rb->SetGravityScale(0);
    remoteBody_ = true;
    heldStill_ = false;
  } else if (remoteBody_) {
    rb->SetMass(ownMass_);
    rb->SetGravityScale(ownGravityScale_);
    remoteBody_ = false;
  }
}

bool MovementController::TouchesSlope(const platform::RaycastHit& hit, platform::Vec2 rayOrigin) const {
  // The box rests on its uphill corner, which stands higher on the slope
  // than the point under the centre by the half width times the slope.
  float bottom = transform().position().y;
  float halfWidth = 0;
  if (const platform::Collider* c = shape_.Get(); c && c->hasShapes()) {
    const platform::Bounds b = c->bounds();
    bottom = b.min.y;
    halfWidth = b.size().x / 2;
  }
  const float slopeUnderCentre = rayOrigin.y - hit.distance;
  const float slopeUnderCorner = slopeUnderCentre + halfWidth * std::abs(hit.normal.x) / hit.normal.y;
  return bottom - slopeUnderCorner <= kSlopeContact;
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
  }
  FollowDriver();

  allowJump_ = true;
  isGrounded_ = false;
  const Vec2 centre = transform().position().xy() + groundCheckerOffset;
  auto& physics = context().Get<platform::PhysicsWorld>();
  for (platform::Collider* c : physics.OverlapCircleAll(centre, groundCheckerRadius)) {
    if (c->CompareTag("JumpPad")) allowJump_ = false;
    if (&c->gameObject() != &gameObject() && !c->isTrigger() && !c->CompareTag("Portal")) isGrounded_ = true;
  }
  // Resting on a corner (a ledge's edge under one side of the box, another
  // character's head) the box has nothing under its centre for the probe to
  // find: whatever solid touches the bottom of the box holds it up as well.
  // Taken for the air, a bot there never moved again.
  const platform::Collider* shape = shape_.Get();
  if (!isGrounded_ && rg_ && rg_->velocity().y <= 0.1f && shape && shape->hasShapes()) {
    const platform::Bounds b = shape->bounds();
    const Vec2 size{b.size().x - 2 * kBottomInset, kBottomReach + kBottomInside};
    const Vec2 at{b.center().x, b.min.y + (kBottomInside - kBottomReach) / 2};
    for (platform::Collider* c : physics.OverlapBoxAll(at, size)) {
      if (c->transform().root() == transform().root() || c->isTrigger() || c->CompareTag("Portal")) continue;
      if (c->CompareTag("JumpPad")) allowJump_ = false;
      isGrounded_ = true;
    }
  }
  // On a slope the box rests on one corner, its feet above the probe's
  // reach: short rays under the centre and under the bottom corners find the
  // walkable slope, and the body is on it only while its corner touches it
  // (above it, it is in the air). The corners' rays also find a slope whose
  // end the centre has passed: there the box slid off.
  onSlope_ = false;
  if (rg_ && rg_->velocity().y <= 0.1f) {
    // The first level surface under `origin` within `reach`: standing on
    // another character is the probe's business.
    auto level = [&](Vec2 origin, float reach) -> std::optional<platform::RaycastHit> {
      for (const platform::RaycastHit& hit : physics.RaycastAll(origin, {0, -1}, reach)) {
        if (!hit.collider || hit.collider->isTrigger() || hit.collider->CompareTag("Portal") ||
            hit.collider->CompareTag("Player") || hit.collider->transform().root() == transform().root())
          continue;
        return hit;
      }
      return std::nullopt;
    };
    auto walkableSlope = [](const platform::RaycastHit& hit) {
      return hit.normal.y >= kWalkableSlopeCos && hit.normal.y < kFlat;
    };
    const Vec2 feet = transform().position().xy();
    const Vec2 origin{feet.x, feet.y + 0.05f};
    if (auto hit = level(origin, kSlopeReach); hit && walkableSlope(*hit) && TouchesSlope(*hit, origin))
      onSlope_ = true;
    if (const platform::Collider* c = shape_.Get(); !onSlope_ && c && c->hasShapes()) {
      const platform::Bounds b = c->bounds();
      for (const float x : {b.min.x + kCornerInset, b.max.x - kCornerInset}) {
        const Vec2 corner{x, b.min.y + 0.05f};
        if (auto hit = level(corner, 0.05f + kSlopeContact); hit && walkableSlope(*hit)) onSlope_ = true;
      }
    }
    if (onSlope_) isGrounded_ = true;
  }
}

void MovementController::FixedUpdate() {
  if (!isMine) return;
  platform::Rigidbody2D* rb = rg_.Get();
  if (!rb) return;
  // This client may have taken the body over since this frame's Update.
  FollowDriver();
  // Standing on a slope without input holds the body where it is: without
  // friction a character left there slid off, into the gap below if there was one.
  if (onSlope_ && m_.x == 0 && rb->velocity().y <= 0 && rb->velocity().y > -kLandingSpeed) {
    heldStill_ = true;
    rb->SetGravityScale(0);
    rb->SetVelocity({0, 0});
    return;
  }
  if (heldStill_) {
    rb->SetGravityScale(ownGravityScale_);
    heldStill_ = false;
  }
  rb->SetVelocity({m_.x * (moveSpeed / 10), rb->velocity().y});
}

}  // namespace Morvet
