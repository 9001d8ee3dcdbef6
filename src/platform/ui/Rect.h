#pragma once
// An axis-aligned rectangle: bottom-left corner and size.
#include "platform/core/Math.h"

namespace platform {

struct Rect {
  Vec2 min;
  Vec2 size;

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Edges included, so adjacent widgets both claim a shared border point.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  bool operator==(const Rect&) const = default;
  // The rectangle spanned by two corners in any order.
  static Rect FromCorners(Vec2 a, Vec2 b) {
    Vec2 lo{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    Vec2 hi{a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
    return {lo, hi - lo};
  }
};

}  // namespace platform
