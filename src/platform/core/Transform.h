#pragma once
// Position, z rotation (degrees, counter-clockwise) and scale of a game object,
// relative to its parent; world values are derived through the parent chain.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local values (relative to the parent).
  Vec3 localPosition{};
  float localRotation = 0;  // degrees
  Vec3 localScale{1, 1, 1};

  // World values.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  // Unit vectors of the object's x and y axes in world space.
  Vec2 right() const;
  Vec2 up() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec2 TransformDirection(Vec2 localDir) const;
  Vec2 InverseTransformDirection(Vec2 worldDir) const;

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world position/rotation is kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  // Moves this to the end of its parent's children (drawn over its siblings).
  void SetAsLastSibling();
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  // Direct child by name, or nullptr.
  Transform* Find(std::string_view name) const;
  Transform* root();
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class World;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace platform
