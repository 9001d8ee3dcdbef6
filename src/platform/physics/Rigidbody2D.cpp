/*
 * Keeps a Box2D body and the game object's transform in step. Settings live in members and are
 * copied into the body when CreateBody makes it; later setters update both. SyncFromTransform
 * pushes outside changes into the body, SyncToTransform writes the simulated pose back, and the
 * pose stored by RememberTransform lets the first tell a move by game code from the second's own
 * writes. Bodies cannot be made or destroyed while the world is locked, so both operations queue
 * themselves until it is unlocked.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeBuilder.h"

namespace platform {
namespace {
b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  if (body_) DestroyBody();
}

void Rigidbody2D::OnEnable() {
  if (!physics_) physics_ = &context().Get<PhysicsWorld>();
  CreateBody();
}

void Rigidbody2D::OnDisable() {
  if (!body_) return;
  // A body made again later starts at rest.
  velocity_ = {};
  angularVelocity_ = 0;
  DestroyBody();
}

void Rigidbody2D::CreateBody() {
  if (body_ || IsDestroyed() || !isActiveAndEnabled()) return;
  if (physics_->locked()) {
    // The queued call holds only a weak reference, so it does nothing if the component is gone by
    // then. CreateBody checks its conditions again when it runs, which covers a component disabled
    // in the meantime.
    std::weak_ptr<Object> self = weak_from_this();
    physics_->RunUnlocked([this, self] {
      if (!self.expired()) CreateBody();
    });
    return;
  }
  Vec2 at = transform().position().xy();
  float degrees = transform().rotation();
  // Box2D asserts that a body's position and angle are finite, so a bad transform must not reach
  // the definition.
  if (!Finite(at) || !std::isfinite(degrees)) {
    log::Error("Rigidbody2D on \"", gameObject().name, "\": transform is not finite, body placed at the origin");
    at = {};
    degrees = 0;
  }
  b2BodyDef def;
  def.type = ToB2(type_);
  def.position = platform::ToB2(at);
  // The members and the transform hold degrees, Box2D works in radians; the same conversion is
  // made wherever an angle or angular velocity crosses over.
  def.angle = degrees * math::kDeg2Rad;
  def.linearVelocity = platform::ToB2(velocity_);
  def.angularVelocity = angularVelocity_ * math::kDeg2Rad;
  def.linearDamping = std::max(0.0f, linearDrag_);
  def.angularDamping = std::max(0.0f, angularDrag_);
  def.fixedRotation = fixedRotation_;
  def.bullet = continuous_;
  def.gravityScale = gravityScale_;
  def.enabled = simulated_;
  def.awake = awake_;
  body_ = physics_->box2d().CreateBody(&def);
  // Recorded now so that the next SyncFromTransform does not take the starting pose for a
  // teleport.
  RememberTransform();
  physics_->AddBody(*this);
  ApplyMass();
  // Colliders here and below move onto this body.
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>()) c->Reattach();
}

void Rigidbody2D::DestroyBody() {
  if (!body_) return;
  if (physics_->locked()) {
    std::weak_ptr<Object> self = weak_from_this();
    physics_->RunUnlocked([this, self] {
      // If the component was enabled again while this waited, the existing body is kept;
      // CreateBody has returned early in that case because body_ was still set.
      if (!self.expired() && !isActiveAndEnabled()) DestroyBody();
    });
    return;
  }
  // The copy outlives the clear below and is needed for the second loop, which attaches the same
  // colliders again.
  auto colliders = colliders_;
  for (Collider* c : colliders) c->Detach();
  colliders_.clear();
  physics_->RemoveBody(*this);
  physics_->box2d().DestroyBody(body_);
  // Cleared before the colliders attach again, so that hasBody() is already false while they look
  // for another body.
  body_ = nullptr;
  physics_->DeliverPendingContacts();
  // Colliders that stay fall back to a parent body or a static one.
  for (Collider* c : colliders) c->Attach();
}

// Lets Box2D derive mass, centre and inertia from the fixtures, then, for an explicit mass, scales
// the inertia by the same factor as the mass. With a derived mass of 4, inertia of 2 and mass_ of
// 1, the ratio is 0.25 and the inertia becomes 0.5. It must run again after each Box2D call that
// recomputes the mass data, or the explicit mass is lost.
void Rigidbody2D::ApplyMass() {
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  body_->ResetMassData();
  if (autoMass_) return;
  b2MassData md;
  body_->GetMassData(&md);
  // A body without fixture mass has nothing to scale; the zero ratio avoids a division by zero.
  float ratio = md.mass > 0 ? mass_ / md.mass : 0;
  md.I = md.I * ratio;
  md.mass = mass_;
  body_->SetMassData(&md);
}

void Rigidbody2D::RememberTransform() {
  lastPosition_ = transform().position();
  lastRotation_ = transform().rotation();
}

void Rigidbody2D::SyncFromTransform() {
  if (!body_) return;
  Vec3 p = transform().position();
  float r = transform().rotation();
  // Exact comparison is intended: an untouched transform returns the very values that were
  // remembered. A change in z alone is ignored, since the body has no depth. NaN equals nothing,
  // so it gets past this line to the check below.
  if (p.x == lastPosition_.x && p.y == lastPosition_.y && r == lastRotation_) return;
  if (!Finite(p.xy()) || !std::isfinite(r)) {
    log::Error("Rigidbody2D on \"", gameObject().name,
               "\": transform moved to a value that is not finite; kept the body");
    // The body still has its last good pose, so the transform is restored from it; z is kept if it
    // is finite and becomes 0 otherwise.
    b2Vec2 bp = body_->GetPosition();
    transform().SetPosition({bp.x, bp.y, std::isfinite(p.z) ? p.z : 0.0f});
    transform().SetRotation(body_->GetAngle() * math::kRad2Deg);
    RememberTransform();
    return;
  }
  body_->SetTransform(platform::ToB2(p.xy()), r * math::kDeg2Rad);
  // SetTransform does not wake a sleeping body, which would then hang at its new place without
  // falling.
  body_->SetAwake(true);
  RememberTransform();
}

void Rigidbody2D::SyncToTransform() {
  // Static and disabled bodies are not moved by the simulation, so there is nothing to write back.
  if (!body_ || body_->GetType() == b2_staticBody || !body_->IsEnabled()) return;
  b2Vec2 p = body_->GetPosition();
  Transform& t = transform();
  t.SetPosition({p.x, p.y, t.position().z});
  t.SetRotation(body_->GetAngle() * math::kRad2Deg);
  RememberTransform();
}

void Rigidbody2D::SetBodyType(BodyType type) {
  if (type_ == type) return;
  type_ = type;
  if (!body_) return;
  body_->SetType(ToB2(type));
  // SetType recomputes the mass from the fixtures, so an explicit mass has to be put back.
  ApplyMass();
  // Changing the type destroys the body's contacts in Box2D, which raises end-of-contact
  // callbacks.
  physics_->DeliverPendingContacts();
}

Vec2 Rigidbody2D::position() const { return body_ ? FromB2(body_->GetPosition()) : transform().position().xy(); }

void Rigidbody2D::SetPosition(Vec2 position) {
  if (!Finite(position)) {
    log::Error("Rigidbody2D on \"", gameObject().name, "\": position is not a finite number");
    return;
  }
  Transform& t = transform();
  t.SetPosition({position.x, position.y, t.position().z});
  if (!body_) return;
  body_->SetTransform(platform::ToB2(position), body_->GetAngle());
  body_->SetAwake(true);
  // The body already has this pose; remembering it keeps SyncFromTransform from pushing it a
  // second time.
  RememberTransform();
}

float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * math::kRad2Deg : transform().rotation(); }

void Rigidbody2D::SetRotation(float degrees) {
  if (!std::isfinite(degrees)) return;
  transform().SetRotation(degrees);
  if (!body_) return;
  body_->SetTransform(body_->GetPosition(), degrees * math::kDeg2Rad);
  body_->SetAwake(true);
  RememberTransform();
}

// While a body exists its own velocity is the current one; velocity_ holds only the last value set
// and serves before a body is made.
Vec2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  if (!Finite(velocity)) {
    log::Error("Rigidbody2D on \"", gameObject().name, "\": velocity is not a finite number");
    return;
  }
  velocity_ = velocity;
  if (body_) body_->SetLinearVelocity(platform::ToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * math::kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * math::kDeg2Rad);
}

float Rigidbody2D::mass() const {
  if (!autoMass_) return mass_;
  return body_ ? body_->GetMass() : 0;
}

void Rigidbody2D::SetMass(float mass) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(mass > 0) || !std::isfinite(mass)) {
    log::Error("Rigidbody2D on \"", gameObject().name, "\": mass must be positive, got ", mass);
    return;
  }
  // With auto mass on, the same number still has to go through, because setting a mass also
  // switches auto mass off.
  if (mass == mass_ && !autoMass_) return;
  mass_ = mass;
  autoMass_ = false;
  ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool on) {
  if (autoMass_ == on) return;
  autoMass_ = on;
  ApplyMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) return;
  gravityScale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetFixedRotation(bool on) {
  fixedRotation_ = on;
  if (body_) {
    body_->SetFixedRotation(on);
    // SetFixedRotation makes Box2D recompute the mass data, which drops an explicit mass.
    ApplyMass();
  }
}

void Rigidbody2D::SetLinearDrag(float drag) {
  // The value is stored as given and clamped only for Box2D: a drag of -1 reads back as -1 but
  // acts as 0.
  linearDrag_ = drag;
  if (body_) body_->SetLinearDamping(std::max(0.0f, drag));
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  if (body_) body_->SetAngularDamping(std::max(0.0f, drag));
}

void Rigidbody2D::SetContinuous(bool on) {
  continuous_ = on;
  if (body_) body_->SetBullet(on);
}

// An impulse changes the velocity at once, while a force is accumulated and acts over the next
// step. Both wake the body; without a body the call is dropped, not kept for later.
void Rigidbody2D::AddForce(Vec2 force, ForceMode mode) {
  if (!body_ || !Finite(force)) return;
  if (mode == ForceMode::Impulse) {
    body_->ApplyLinearImpulseToCenter(platform::ToB2(force), true);
  } else {
    body_->ApplyForceToCenter(platform::ToB2(force), true);
  }
}

// The point is in world space; a push that misses the centre of mass also makes the body spin.
void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 point, ForceMode mode) {
  if (!body_ || !Finite(force) || !Finite(point)) return;
  if (mode == ForceMode::Impulse) {
    body_->ApplyLinearImpulse(platform::ToB2(force), platform::ToB2(point), true);
  } else {
    body_->ApplyForce(platform::ToB2(force), platform::ToB2(point), true);
  }
}

void Rigidbody2D::AddTorque(float torque, ForceMode mode) {
  if (!body_ || !std::isfinite(torque)) return;
  if (mode == ForceMode::Impulse) {
    body_->ApplyAngularImpulse(torque, true);
  } else {
    body_->ApplyTorque(torque, true);
  }
}

void Rigidbody2D::Sleep() {
  // Remembered as well, so a body made later starts in the requested state.
  awake_ = false;
  if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  awake_ = true;
  if (body_) body_->SetAwake(true);
}

// Box2D puts resting bodies to sleep by itself, so awake_ is consulted only when there is no body
// to ask.
bool Rigidbody2D::IsSleeping() const { return body_ ? !body_->IsAwake() : !awake_; }

void Rigidbody2D::SetSimulated(bool on) {
  if (simulated_ == on) return;
  simulated_ = on;
  if (!body_) return;
  body_->SetEnabled(on);
  // Disabling a body destroys its contacts, so the ends of those contacts are handed out here.
  physics_->DeliverPendingContacts();
}

}  // namespace platform
