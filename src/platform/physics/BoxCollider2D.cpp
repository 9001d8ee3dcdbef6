/*
 * Describes a box centred on the local origin, and rebuilds the shapes when the size or edge
 * radius changes to a different value.
 */
#include "platform/physics/BoxCollider2D.h"

#include <cmath>

#include "platform/physics/ShapeBuilder.h"

namespace platform {

void BoxCollider2D::SetSize(Vec2 size) {
  if (size_ == size) return;
  size_ = size;
  Rebuild();
}

void BoxCollider2D::SetEdgeRadius(float radius) {
  if (edgeRadius_ == radius) return;
  edgeRadius_ = radius;
  Rebuild();
}

void BoxCollider2D::BuildShapes(ShapeBuilder& builder) const {
  // A zero, negative, NaN or infinite size reports an error and adds no polygon.
  if (!(size_.x > 0) || !(size_.y > 0) || !std::isfinite(size_.x) || !std::isfinite(size_.y)) {
    builder.Error("box size must be positive");
    return;
  }
  // Size {4, 2} gives corners from (-2, -1) to (2, 1), listed counter-clockwise.
  float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
  builder.AddPolygon({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}, edgeRadius_);
}

}  // namespace platform
