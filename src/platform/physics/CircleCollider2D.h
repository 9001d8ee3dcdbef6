#pragma once
// A circle in the object's local space; the radius scales with the larger
// axis of the object's scale.
#include "platform/physics/Collider.h"

namespace platform {

class CircleCollider2D final : public Collider {
 public:
  explicit CircleCollider2D(float radius = 0.5f) : radius_(radius) {}
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;

 private:
  float radius_;
};

}  // namespace platform
