#pragma once
// A picture to draw, by resource path. Size in world units is its pixel size
// divided by pixelsPerUnit; the pivot (0..1 in each axis, from the bottom
// left) is the point placed at the object's position. A sprite with an empty
// path is "no sprite".
#include <string>

#include "platform/core/Math.h"

namespace platform {

// The frame of a picture meant to be nine-sliced, in its own pixels from each
// edge: corners keep their size, edges stretch along one axis, the centre fills.
struct SpriteBorder {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
  bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
  std::string path{};
  float pixelsPerUnit = 100;
  Vec2 pivot{0.5f, 0.5f};
  Vec2 pixelSize{};       // width and height in pixels when known, else 0
  SpriteBorder border{};  // for sliced UI images; none: drawn stretched

  bool empty() const { return path.empty(); }
  Vec2 worldSize() const { return pixelsPerUnit > 0 ? pixelSize / pixelsPerUnit : Vec2{}; }
  bool operator==(const Sprite&) const = default;
};

}  // namespace platform
