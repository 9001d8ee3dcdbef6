#pragma once
// An axis-aligned box in the object's local space, optionally with rounded
// edges (the radius grows the box outward).
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider2D final : public Collider {
 public:
  explicit BoxCollider2D(Vec2 size = {1, 1}) : size_(size) {}
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float radius);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;

 private:
  Vec2 size_;
  float edgeRadius_ = 0;
};

}  // namespace platform
