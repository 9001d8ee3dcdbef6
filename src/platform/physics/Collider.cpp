/*
 * Creates and removes the Box2D fixtures of a collider and keeps them in step with the scene.
 * Attach picks a body, lets the subclass describe its shapes and records the pose they were built
 * for; Detach undoes this, and Rebuild runs one after the other. Box2D forbids creating or
 * destroying bodies and fixtures while its world is locked, so these steps then queue themselves
 * through RunUnlocked and check later that the collider still exists. A non-null body_ means
 * attached, even if no fixture was made.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeBuilder.h"

namespace platform {
namespace {
constexpr float kPoseTolerance = 1e-4f;

// The tolerance is absolute up to magnitude 1 and grows with `a` beyond it: 0.0001 at 0.5, but
// 0.01 at 100.
bool Near(float a, float b) { return std::fabs(a - b) <= kPoseTolerance * std::max(1.0f, std::fabs(a)); }
}  // namespace

GameObject& Collision::gameObject() const { return collider->gameObject(); }

Collider::~Collider() {
  // Shapes normally go in OnDisable; this covers a component freed without it.
  if (physics_ && body_) Detach();
  if (physics_ && handle_) physics_->UnregisterCollider(handle_);
}

PhysicsWorld& Collider::physics() {
  if (!physics_) physics_ = &context().Get<PhysicsWorld>();
  return *physics_;
}

void Collider::OnEnable() {
  live_ = true;
  Attach();
}

void Collider::OnDisable() {
  live_ = false;
  if (!physics_) return;
  if (physics_->locked()) {
    std::weak_ptr<Object> self = weak_from_this();
    physics_->RunUnlocked([this, self] {
      // If the collider was enabled again before the queue ran, live_ is true and this outdated
      // disable is dropped.
      if (!self.expired() && !live_) OnDisable();
    });
    return;
  }
  Detach();
  // Detach leaves the handle alone, so a rebuilt collider keeps its identity; the handle is given
  // up only here and in the destructor.
  if (handle_) {
    physics_->EndHeldContacts(handle_);
    physics_->UnregisterCollider(handle_);
  }
  handle_ = 0;
}

// The search starts at the collider's own object and climbs, so the nearest body wins. A
// Rigidbody2D whose body_ is null is passed over.
Rigidbody2D* Collider::FindBodyOwner() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (Rigidbody2D* rb : t->gameObject().GetComponents<Rigidbody2D>())
      if (rb->body_) return rb;
  return nullptr;
}

void Collider::Attach() {
  // These checks are repeated when a queued call finally runs, so one that comes after a disable
  // or another attach does nothing.
  if (!live_ || body_ || !isActiveAndEnabled()) return;
  PhysicsWorld& pw = physics();
  if (pw.locked()) {
    std::weak_ptr<Object> self = weak_from_this();
    pw.RunUnlocked([this, self] {
      if (!self.expired()) Attach();
    });
    return;
  }
  if (!handle_) handle_ = pw.RegisterCollider(*this);
  Rigidbody2D* rb = FindBodyOwner();
  if (rb) {
    rb->SyncFromTransform();  // child offsets are taken against the body's current pose
    body_ = rb->body_;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(transform().position().xy());
    def.angle = transform().rotation() * math::kDeg2Rad;
    // Returning here leaves body_ null, so the collider still counts as unattached and a later
    // Attach can try again.
    if (!def.position.IsValid() || !std::isfinite(def.angle)) {
      log::Error("Physics: ", TypeName(), " on \"", gameObject().name, "\": transform is not finite, no shapes made");
      return;
    }
    body_ = pw.box2d().CreateBody(&def);
    ownsBody_ = true;
    pw.AddStaticCollider(*this);
  }
  // Has to be set before CurrentPose below, which measures the pose relative to this body.
  rigidbody_ = rb;
  ShapeBuilder builder(*this, *body_);
  BuildShapes(builder);
  fixtures_ = std::move(builder.fixtures());
  pose_ = CurrentPose();
  // The body learns of the collider only after the fixtures are made, so ApplyMass works on a body
  // that already has them.
  if (rb) {
    rb->colliders_.push_back(this);
    rb->ApplyMass();
  }
}

void Collider::Detach() {
  if (!body_) return;
  PhysicsWorld& pw = physics();
  if (pw.locked()) {
    std::weak_ptr<Object> self = weak_from_this();
    pw.RunUnlocked([this, self] {
      if (!self.expired()) Detach();
    });
    return;
  }
  // The members are emptied before anything is destroyed, so whatever looks at this collider
  // during the removal finds no body and no fixtures.
  b2Body* body = body_;
  auto fixtures = std::move(fixtures_);
  fixtures_.clear();
  body_ = nullptr;
  // Removing the shapes ends their contacts; the exits are queued now and
  // delivered below, while this collider still names its body's object.
  if (ownsBody_) {
    pw.RemoveStaticCollider(*this);
    // Destroying a Box2D body destroys its fixtures too; only on a shared body must they be
    // removed one by one.
    pw.box2d().DestroyBody(body);
  } else {
    for (b2Fixture* f : fixtures) body->DestroyFixture(f);
    if (rigidbody_) {
      std::erase(rigidbody_->colliders_, this);
      rigidbody_->ApplyMass();
    }
  }
  ownsBody_ = false;
  pw.DeliverPendingContacts();
  rigidbody_ = nullptr;
}

void Collider::Reattach() {
  if (!live_) return;
  // Two null pointers match as well, so a collider on its own static body stays there until a
  // Rigidbody2D with a body appears on its object or a parent.
  if (body_ && FindBodyOwner() == rigidbody_) return;
  Detach();
  Attach();
}

void Collider::Rebuild() {
  // Nothing needs replacing while detached, because the next Attach reads the current settings
  // anyway.
  if (!body_) return;
  PhysicsWorld& pw = physics();
  if (pw.locked()) {
    std::weak_ptr<Object> self = weak_from_this();
    pw.RunUnlocked([this, self] {
      if (!self.expired()) Rebuild();
    });
    return;
  }
  // Same collider, new shapes: contacts that go on touching are not news.
  pw.BeginReshape(handle_);
  Detach();
  pw.EndReshape();
  Attach();
}

// Negative values become 0 on the fixtures, though the getters still return what was set. Box2D
// does not recompute a body's mass when a density changes, hence the ApplyMass at the end.
void Collider::ApplyMaterial() {
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(std::max(0.0f, friction_));
    f->SetRestitution(std::max(0.0f, bounciness_));
    f->SetDensity(std::max(0.0f, density_));
  }
  if (rigidbody_) rigidbody_->ApplyMass();
}

void Collider::SetTrigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  Rebuild();
}

void Collider::SetOffset(Vec2 offset) {
  if (offset_ == offset) return;
  offset_ = offset;
  Rebuild();
}

void Collider::SetFriction(float friction) {
  friction_ = friction;
  ApplyMaterial();
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  ApplyMaterial();
}

void Collider::SetDensity(float density) {
  density_ = density;
  ApplyMaterial();
}

std::uint32_t Collider::category() const {
  if (categorySet_) return category_;
  int layer = gameObject().layer;
  // Layer 3 gives 1u << 3 = 8. Layers outside 0 to 31 fall back to the lowest bit, since shifting
  // by such an amount is undefined.
  return layer >= 0 && layer < 32 ? (1u << layer) : 1u;
}

void Collider::SetCategory(std::uint32_t bits) {
  categorySet_ = true;
  category_ = bits;
  // Refilter marks the fixture's existing contacts to be filtered again; without it, pairs already
  // in contact would keep their old result.
  for (b2Fixture* f : fixtures_) f->Refilter();
}

void Collider::SetCollidesWith(std::uint32_t mask) {
  collidesWith_ = mask;
  for (b2Fixture* f : fixtures_) f->Refilter();
}

const std::string& Collider::tag() const { return gameObject().tag; }
bool Collider::CompareTag(std::string_view t) const { return gameObject().tag == t; }

Bounds Collider::bounds() const {
  if (fixtures_.empty()) {
    Vec2 p = transform().position().xy();
    return {p, p};
  }
  const b2Transform& xf = body_->GetTransform();
  // A default b2AABB is not initialised, so the total starts from a real child box before others
  // are combined into it.
  b2AABB total;
  fixtures_.front()->GetShape()->ComputeAABB(&total, xf, 0);
  for (b2Fixture* f : fixtures_) {
    const b2Shape* shape = f->GetShape();
    for (int32 i = 0; i < shape->GetChildCount(); ++i) {
      b2AABB box;
      shape->ComputeAABB(&box, xf, i);
      total.Combine(box);
    }
  }
  return {FromB2(total.lowerBound), FromB2(total.upperBound)};
}

bool Collider::OverlapPoint(Vec2 p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return std::any_of(fixtures_.begin(), fixtures_.end(), [&](b2Fixture* f) { return f->TestPoint(ToB2(p)); });
}

Collider::Pose Collider::CurrentPose() const {
  Vec3 s = transform().lossyScale();
  Pose pose;
  pose.scale = {s.x, s.y};
  // The pose is expressed in the body's frame. With the body at (1, 0) turned 90 degrees and the
  // collider at (1, 2) turned 120, the offset (0, 2) rotated by -90 gives position (2, 0) and
  // rotation 30. On the body's own object or a static body, only the scale is recorded.
  if (rigidbody_ && &rigidbody_->gameObject() != &gameObject()) {
    const Transform& bt = rigidbody_->transform();
    pose.position = math::Rotate(transform().position().xy() - bt.position().xy(), -bt.rotation());
    pose.rotation = transform().rotation() - bt.rotation();
  }
  return pose;
}

void Collider::SyncStaticBody() {
  if (!ownsBody_ || !body_) return;
  Vec2 p = transform().position().xy();
  float angle = transform().rotation() * math::kDeg2Rad;
  b2Vec2 bp = body_->GetPosition();
  // A transform that is not finite leaves the body at its last valid pose.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle)) return;
  // SetTransform also updates the broad phase, so it is skipped while nothing moved.
  if (bp.x != p.x || bp.y != p.y || body_->GetAngle() != angle) body_->SetTransform(ToB2(p), angle);
}

void Collider::SyncShapePose() {
  if (!body_) return;
  if (FindBodyOwner() != rigidbody_) {  // re-parented onto or off a body
    Reattach();
    return;
  }
  // pose_ changes only in Attach, so slow drift is measured from the last build and adds up until
  // it passes the tolerance.
  Pose now = CurrentPose();
  if (Near(now.position.x, pose_.position.x) && Near(now.position.y, pose_.position.y) &&
      Near(now.rotation, pose_.rotation) && Near(now.scale.x, pose_.scale.x) && Near(now.scale.y, pose_.scale.y))
    return;
  Rebuild();
}

}  // namespace platform
