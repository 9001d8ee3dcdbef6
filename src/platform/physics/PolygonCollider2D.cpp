/*
 * Turns an outline of points into convex shapes for the ShapeBuilder. BuildShapes first drops
 * repeated points, then refuses non-finite, area-less or self-crossing outlines, then makes the
 * winding counter-clockwise, and only then tests for convexity or cuts ears. That order matters,
 * because IsConvex and Triangulate read the sign of Cross as a left or right turn, which is right
 * only for counter-clockwise input.
 */
#include "platform/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeBuilder.h"

namespace platform {
namespace {
constexpr float kWeld = 1e-4f;

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, zero when the three are collinear. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Drops repeated points (also a closing copy of the first one).
std::vector<Vec2> Cleaned(const std::vector<Vec2>& in) {
  std::vector<Vec2> out;
  for (Vec2 p : in)
    if (out.empty() || Vec2::Distance(out.back(), p) > kWeld) out.push_back(p);
  while (out.size() > 1 && Vec2::Distance(out.front(), out.back()) <= kWeld) out.pop_back();
  return out;
}

// The signs are compared strictly, so segments that only touch at a point or overlap along one
// line do not count as crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool SelfIntersects(const std::vector<Vec2>& p) {
  std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  return false;
}

// Counter-clockwise input.
bool IsConvex(const std::vector<Vec2>& p) {
  std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon.
std::vector<std::vector<Vec2>> Triangulate(std::vector<Vec2> p) {
  std::vector<std::vector<Vec2>> out;
  std::size_t guard = p.size() * p.size() + 8;
  while (p.size() > 3 && guard-- > 0) {
    std::size_t n = p.size();
    bool clipped = false;
    for (std::size_t i = 0; i < n && !clipped; ++i) {
      Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      float turn = Cross(a, b, c);
      if (turn < 0) continue;  // reflex corner
      if (turn == 0) {         // collinear: drop the middle point
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        break;
      }
      bool empty = true;
      for (std::size_t k = 0; k < n && empty; ++k) {
        if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
        // InTriangle includes the border, so a point lying exactly on the edge of the ear blocks
        // it too.
        if (InTriangle(p[k], a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.push_back({a, b, c});
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    // A full pass found no corner to cut. The triangles gathered so far cover only part of the
    // outline, so they are dropped and BuildShapes reports the empty result as an error.
    if (!clipped) return {};
  }
  if (p.size() == 3) out.push_back(p);
  return out;
}
}  // namespace

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  Rebuild();
}

void PolygonCollider2D::BuildShapes(ShapeBuilder& builder) const {
  std::vector<Vec2> p = Cleaned(points_);
  for (Vec2 v : p)
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
      builder.Error("polygon point is not a finite number");
      return;
    }
  if (p.size() < 3 || std::fabs(math::SignedArea(p)) < 1e-6f) {
    builder.Error("a polygon needs at least 3 points enclosing an area");
    return;
  }
  if (SelfIntersects(p)) {
    builder.Error("polygon outline crosses itself");
    return;
  }
  // A negative area means clockwise order; reversing gives the winding that the steps below rely
  // on.
  if (math::SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= 8 && IsConvex(p)) {
    builder.AddPolygon(p);
    return;
  }
  auto triangles = Triangulate(p);
  if (triangles.empty()) {
    builder.Error("polygon could not be split into convex parts");
    return;
  }
  for (auto& t : triangles)
    if (std::fabs(Cross(t[0], t[1], t[2])) > 1e-6f) builder.AddPolygon(t);
}

}  // namespace platform
