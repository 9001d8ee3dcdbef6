/*
 * Converts points, directions, positions and rotations between an object's local space and the
 * world by recursing through its parents. Only local values are stored, so a change to a parent
 * shows in its descendants at the next read. The setters turn a world value into a local one
 * through the parent. Re-parenting edits both child lists, then tells the world, which handles a
 * change of active state.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {
namespace {
// A zero scale has no inverse; that axis gives 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Scales, rotates, then moves, and hands the result to the parent. With position (10, 0), rotation
// 90 and scale 2, the point (1, 0) becomes (2, 0), (0, 2), then (10, 2).
Vec3 Transform::TransformPoint(Vec3 p) const {
  Vec2 r = math::Rotate({p.x * localScale.x, p.y * localScale.y}, localRotation);
  Vec3 inParent{localPosition.x + r.x, localPosition.y + r.y, localPosition.z + p.z * localScale.z};
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse order, starting from the outermost parent.
Vec3 Transform::InverseTransformPoint(Vec3 w) const {
  Vec3 inParent = parent_ ? parent_->InverseTransformPoint(w) : w;
  Vec2 d = math::Rotate({inParent.x - localPosition.x, inParent.y - localPosition.y}, -localRotation);
  return {SafeDiv(d.x, localScale.x), SafeDiv(d.y, localScale.y), SafeDiv(inParent.z - localPosition.z, localScale.z)};
}

// Only the sign of the scale counts: a mirrored object flips the direction, but its size does not
// stretch it.
Vec2 Transform::TransformDirection(Vec2 d) const {
  Vec2 r = math::Rotate({d.x * math::Sign(localScale.x), d.y * math::Sign(localScale.y)}, localRotation);
  return parent_ ? parent_->TransformDirection(r) : r;
}

Vec2 Transform::InverseTransformDirection(Vec2 w) const {
  Vec2 inParent = parent_ ? parent_->InverseTransformDirection(w) : w;
  Vec2 d = math::Rotate(inParent, -localRotation);
  return {d.x * math::Sign(localScale.x), d.y * math::Sign(localScale.y)};
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vec3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }

void Transform::SetRotation(float worldDegrees) {
  localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  Vec3 p = parent_->lossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

Vec2 Transform::right() const { return TransformDirection({1, 0}).Normalized(); }
Vec2 Transform::up() const { return TransformDirection({0, 1}).Normalized(); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // no cycles
  // Active state and world pose must be read before parent_ changes, as all three depend on the
  // parent chain.
  bool wasActive = owner_->activeInHierarchy();
  Vec3 worldPos = position();
  float worldRot = rotation();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Without this the local values stay and the object moves with its new parent. Scale is not
  // adjusted in either case.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  owner_->world().OnActiveChanged(*owner_, wasActive);
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_->children_.push_back(this);
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->gameObject().name == name && !c->gameObject().IsDestroyed()) return c;
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace platform
