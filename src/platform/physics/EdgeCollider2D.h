#pragma once
// A polyline of two-sided segments in the object's local space, open or
// closed into a loop (ground outlines, level bounds). ChainCollider2D is the
// same collider closed by default.
#include <vector>

#include "platform/physics/Collider.h"

namespace platform {

class EdgeCollider2D : public Collider {
 public:
  EdgeCollider2D() = default;
  explicit EdgeCollider2D(std::vector<Vec2> points, bool loop = false) : points_(std::move(points)), loop_(loop) {}
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

 protected:
  void BuildShapes(ShapeBuilder& builder) const override;

 private:
  std::vector<Vec2> points_;
  bool loop_ = false;
};

class ChainCollider2D final : public EdgeCollider2D {
 public:
  ChainCollider2D() { SetLoop(true); }
  explicit ChainCollider2D(std::vector<Vec2> points, bool loop = true) : EdgeCollider2D(std::move(points), loop) {}
};

}  // namespace platform
