/*
 * Describes one circle centred on the local origin, and rebuilds it when the radius changes to a
 * different value.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

void CircleCollider2D::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  Rebuild();
}

void CircleCollider2D::BuildShapes(ShapeBuilder& builder) const { builder.AddCircle({0, 0}, radius_); }

}  // namespace platform
