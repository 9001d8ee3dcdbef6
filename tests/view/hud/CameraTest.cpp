// The camera rig's clamp to the playing area.
#include <gtest/gtest.h>

#include "view/camera/CameraController.h"

namespace {
using Morvet::ClampToMapBounds;
using platform::Vec2;

TEST(CameraClampTest, ViewStaysInsideThePlayingArea) {
  // Area: centre (10, 0), half extents 20 x 10; view 16 x 9.
  const Vec2 bounds{20, 10}, offset{10, 0}, view{16, 9};
  struct Case {
    Vec2 at, expected;
  } cases[] = {
      {{10, 0}, {10, 0}},      // inside
      {{-30, 0}, {-2, 0}},     // left edge: 10 - (20 - 8)
      {{50, 20}, {22, 5.5f}},  // top right corner
      {{0, -40}, {0, -5.5f}},
  };
  for (const Case& c : cases) {
    const Vec2 got = ClampToMapBounds(c.at, view, bounds, offset);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.at.x;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.at.y;
  }
}

TEST(CameraClampTest, ViewWiderThanTheAreaTakesTheLowerBoundFirst) {
  // Half width 5 with a view 16 wide: lower bound 0 + 3, upper bound 0 - 3.
  const Vec2 bounds{5, 10}, offset{0, 0}, view{16, 9};
  EXPECT_FLOAT_EQ(ClampToMapBounds({0, 0}, view, bounds, offset).x, 3) << "below the lower bound";
  EXPECT_FLOAT_EQ(ClampToMapBounds({-10, 0}, view, bounds, offset).x, 3);
  EXPECT_FLOAT_EQ(ClampToMapBounds({10, 0}, view, bounds, offset).x, -3) << "above the lower bound: the upper";
}

}  // namespace
