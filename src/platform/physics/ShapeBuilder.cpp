/*
 * Converts circles, polygons and edges from a collider's local space to the body's space and
 * creates a fixture for each valid one. The Add methods check their input before Create, because
 * Box2D asserts on bad geometry; a refused shape is logged and leaves earlier fixtures in place.
 */
#include "platform/physics/ShapeBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace platform {

ShapeBuilder::ShapeBuilder(Collider& collider, b2Body& body) : collider_(collider), body_(body) {
  Vec3 s = collider.transform().lossyScale();
  // A Box2D circle cannot become an ellipse, so the larger axis decides: a scale of (2, -3) gives
  // 3.
  radiusScale_ = std::max(std::fabs(s.x), std::fabs(s.y));
}

// Goes through world space because the collider may sit on a child object with its own position,
// rotation and scale.
b2Vec2 ShapeBuilder::ToBody(Vec2 local) const {
  Vec3 world = collider_.transform().TransformPoint(Vec3(local + collider_.offset()));
  return body_.GetLocalPoint(b2Vec2(world.x, world.y));
}

void ShapeBuilder::Error(std::string_view what) const {
  log::Error("Physics: ", collider_.TypeName(), " on \"", collider_.gameObject().name, "\": ", what);
}

void ShapeBuilder::Create(const b2Shape& shape) {
  b2FixtureDef def;
  def.shape = &shape;
  def.friction = std::max(0.0f, collider_.friction());
  def.restitution = std::max(0.0f, collider_.bounciness());
  def.density = std::max(0.0f, collider_.density());
  def.isSensor = collider_.isTrigger();
  def.userData.pointer = static_cast<uintptr_t>(collider_.handle_);
  // CreateFixture clones the shape, so callers may pass one that lives on their stack.
  fixtures_.push_back(body_.CreateFixture(&def));
}

void ShapeBuilder::AddCircle(Vec2 center, float radius) {
  float r = radius * radiusScale_;
  // Catches a NaN radius or scale as well as a radius too small for Box2D to handle.
  if (!std::isfinite(r) || r <= b2_linearSlop) {
    Error("circle radius must be positive");
    return;
  }
  b2CircleShape circle;
  circle.m_p = ToBody(center);
  if (!circle.m_p.IsValid()) {
    Error("circle centre is not a finite number");
    return;
  }
  circle.m_radius = r;
  Create(circle);
}

void ShapeBuilder::AddPolygon(const std::vector<Vec2>& points, float edgeRadius) {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
    Error("a convex shape needs 3 to 8 points");
    return;
  }
  std::vector<b2Vec2> body;
  body.reserve(points.size());
  for (Vec2 p : points) {
    b2Vec2 q = ToBody(p);
    if (!q.IsValid()) {
      Error("shape point is not a finite number");
      return;
    }
    // Box2D welds points closer than half the linear slop.
    bool close = std::any_of(body.begin(), body.end(), [&](const b2Vec2& o) {
      // Squared form of a distance below half the slop; each point is compared with all kept ones,
      // not just its neighbour.
      return b2DistanceSquared(o, q) < 0.25f * b2_linearSlop * b2_linearSlop;
    });
    if (!close) body.push_back(q);
  }
  // Welding may leave fewer than three points. The absolute area accepts either winding, and Set
  // orders the points itself by building their hull.
  if (body.size() < 3 || std::fabs(math::SignedArea(body)) < 16 * b2_epsilon) {
    Error("shape is degenerate (no area)");
    return;
  }
  b2PolygonShape poly;
  poly.Set(body.data(), static_cast<int32>(body.size()));
  poly.m_radius = b2_polygonRadius + std::max(0.0f, edgeRadius * radiusScale_);
  Create(poly);
}

void ShapeBuilder::AddEdge(Vec2 a, Vec2 b) {
  b2Vec2 p = ToBody(a), q = ToBody(b);
  if (!p.IsValid() || !q.IsValid()) {
    Error("edge point is not a finite number");
    return;
  }
  if (b2DistanceSquared(p, q) < b2_linearSlop * b2_linearSlop) return;  // too short to collide
  b2EdgeShape edge;
  edge.SetTwoSided(p, q);
  Create(edge);
}

}  // namespace platform
