#pragma once
// A simple polygon in the object's local space. A convex polygon of up to 8
// vertices is one shape; a concave or larger one is split into triangles.
// Self-intersecting or degenerate outlines are refused with an error.
#include <vector>

#include "platform/physics/Collider.h"

namespace platform {

class PolygonCollider2D final : public Collider {
 public:
  PolygonCollider2D() = default;
  explicit PolygonCollider2D(std::vector<Vec2> points) : points_(std::move(points)) {}
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;

 private:
  std::vector<Vec2> points_;
};

}  // namespace platform
