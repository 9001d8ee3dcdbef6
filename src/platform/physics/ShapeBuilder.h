#pragma once
// Engine-internal: turns a collider's shape description (object-local
// space) into Box2D fixtures on the body it attaches to. Not for the game.
#include <string_view>
#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "platform/core/Math.h"

namespace platform {

class Collider;

class ShapeBuilder {
 public:
  ShapeBuilder(Collider& collider, b2Body& body);

  void AddCircle(Vec2 center, float radius);
  // A convex polygon of 3 to 8 points (any winding).
  void AddPolygon(const std::vector<Vec2>& points, float edgeRadius = 0);
  void AddEdge(Vec2 a, Vec2 b);
  // Logs a shape error naming the collider's object.
  void Error(std::string_view what) const;

  std::vector<b2Fixture*>& fixtures() { return fixtures_; }

 private:
  b2Vec2 ToBody(Vec2 local) const;
  void Create(const b2Shape& shape);

  Collider& collider_;
  b2Body& body_;
  float radiusScale_;
  std::vector<b2Fixture*> fixtures_;
};

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

}  // namespace platform
