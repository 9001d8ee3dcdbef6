/*
 * Turns a list of points into edge segments, joining each point to the next and, for a loop, the
 * last to the first. Setting points rebuilds even if they are equal to the old ones.
 */
#include "platform/physics/EdgeCollider2D.h"

#include "platform/physics/ShapeBuilder.h"

namespace platform {

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  Rebuild();
}

void EdgeCollider2D::SetLoop(bool loop) {
  if (loop_ == loop) return;
  loop_ = loop;
  Rebuild();
}

void EdgeCollider2D::BuildShapes(ShapeBuilder& builder) const {
  std::size_t n = points_.size();
  if (n < 2 || (loop_ && n < 3)) {
    builder.Error(loop_ ? "a closed edge loop needs at least 3 points" : "an edge needs at least 2 points");
    return;
  }
  // Four points give three edges, and the closing edge of a loop makes four.
  for (std::size_t i = 0; i + 1 < n; ++i) builder.AddEdge(points_[i], points_[i + 1]);
  if (loop_) builder.AddEdge(points_[n - 1], points_[0]);
}

}  // namespace platform
