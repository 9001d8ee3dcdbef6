// Rectangles from anchors, pivots and sizes; canvas scaling with the screen;
// screen points in element space.
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

using namespace platform;
using platform::testing::UiFixture;

namespace {

// Checks the rectangles computed from anchors, pivot, size and scale, in canvas units and in
// screen pixels. Each test starts from the fixture's 1280x720 canvas, writes fields directly and
// reads the result back. No frame is ticked in between, so rectangles, scale factor and point
// conversions must reflect a change at once.
struct RectTransformTest : UiFixture, ::testing::Test {};

// The third argument is the size, not the opposite corner. Each component gets a tolerance of 1e-3
// because the values pass through float scaling.
void ExpectRect(Rect r, Vec2 min, Vec2 size) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.size.x, size.x, 1e-3f);
  EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceElementsInTheirParent) {
  auto* corner = Element("corner", {-10, -10}, {100, 50})->GetComponent<RectTransform>();
  corner->anchorMin = corner->anchorMax = {1, 1};
  corner->pivot = {1, 1};
  // The anchor is the canvas corner (1280, 720). The offset puts the pivot at (1270, 710), and a
  // top-right pivot leaves the whole size below and left of it: 1270 - 100 = 1170, 710 - 50 = 660.
  ExpectRect(corner->CanvasRect(), {1170, 660}, {100, 50});

  GameObject* frame = Element("frame", {}, {-20, -20});
  auto* frameRt = frame->GetComponent<RectTransform>();
  frameRt->anchorMin = {0, 0};
  frameRt->anchorMax = {1, 1};  // stretched with a 10-unit margin
  ExpectRect(frameRt->CanvasRect(), {10, 10}, {1260, 700});

  auto* inner = Element("inner", {5, 5}, {30, 40}, frame)->GetComponent<RectTransform>();
  inner->anchorMin = inner->anchorMax = {0, 0};
  inner->pivot = {0, 0};
  // Anchored to the frame's bottom-left corner at (10, 10), not the canvas's, so the offset of 5
  // gives 15.
  ExpectRect(inner->CanvasRect(), {15, 15}, {30, 40});
  inner->SetSize({60, 10});
  EXPECT_EQ(inner->size(), Vec2(60, 10));

  frameRt->SetSize({600, 300});  // sizeDelta follows the stretched anchors
  EXPECT_EQ(frameRt->size(), Vec2(600, 300));
  // With stretched anchors sizeDelta is the difference from the parent's size: 600 - 1280 = -680
  // and 300 - 720 = -420.
  EXPECT_EQ(frameRt->sizeDelta, Vec2(-680, -420));
}

TEST_F(RectTransformTest, CanvasScalesWithTheScreen) {
  auto* c = canvas->GetComponent<Canvas>();
  auto* box = Element("box", {0, 0}, {200, 100})->GetComponent<RectTransform>();
  ctx.Get<Screen>().Resize(2560, 1440);
  EXPECT_FLOAT_EQ(c->scaleFactor(), 2.0f);
  // The centre moves to pixel (1280, 720) and the size doubles, so the minimum is 1280 - 200 and
  // 720 - 100.
  ExpectRect(box->ScreenRect(), {1080, 620}, {400, 200});
  EXPECT_EQ(c->size(), Vec2(1280, 720));  // same layout at any size

  ctx.Get<Screen>().Resize(1280, 1440);  // taller: width ratio 1, height ratio 2
  // The default match weighs both ratios equally as a geometric mean: sqrt(1 * 2).
  EXPECT_NEAR(c->scaleFactor(), std::sqrt(2.0f), 1e-5f);
  // At 0 only the width ratio counts, so the extra height becomes canvas units instead of scale.
  c->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(c->scaleFactor(), 1.0f);
  EXPECT_EQ(c->size(), Vec2(1280, 1440));
  c->scaleMode = CanvasScaleMode::ConstantPixelSize;
  c->constantScaleFactor = 0;  // invalid: read as 1
  EXPECT_FLOAT_EQ(c->scaleFactor(), 1.0f);
}

TEST_F(RectTransformTest, ScreenPointsMapToLocalSpaceUnderScale) {
  ctx.Get<Screen>().Resize(2560, 1440);  // scale factor 2
  GameObject* parent = Element("parent", {100, 0}, {400, 400});
  parent->transform().localScale = {2, 2, 1};
  auto* child = Element("child", {50, 0}, {20, 20}, parent)->GetComponent<RectTransform>();
  // Canvas centre (640, 360); parent pivot at +100; child at +50 scaled by 2.
  ExpectRect(child->CanvasRect(), {820, 340}, {40, 40});
  Vec2 onPivot{840 * 2, 360 * 2};
  // Local space has its origin at the pivot, so the pivot's own screen point maps to zero.
  Vec2 local = child->ScreenPointToLocalPoint(onPivot);
  EXPECT_NEAR(local.x, 0, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  local = child->ScreenPointToLocalPoint(
      onPivot + Vec2{8, -4});  // 4 and -2 canvas units = 2 and -1 units inside the doubled parent
  EXPECT_NEAR(local.x, 2, 1e-3f);
  EXPECT_NEAR(local.y, -1, 1e-3f);

  child->SetScreenPosition({100, 200});
  Vec2 centre = child->ScreenRect().center();
  EXPECT_NEAR(centre.x, 100, 1e-2f);
  EXPECT_NEAR(centre.y, 200, 1e-2f);
  EXPECT_TRUE(child->ContainsScreenPoint({100, 200}));
}

TEST_F(RectTransformTest, ElementOutsideAnyCanvasUsesItsOwnPlacement) {
  GameObject* loose = CreateUIObject(ctx.world(), "loose", nullptr);
  auto* rt = loose->GetComponent<RectTransform>();
  rt->anchoredPosition = {50, 50};
  rt->sizeDelta = {10, 10};
  EXPECT_EQ(rt->canvas(), nullptr);
  // With no canvas the scale is 1 and the anchored position is taken from the origin: 50 - 10 / 2
  // = 45.
  ExpectRect(rt->ScreenRect(), {45, 45}, {10, 10});
  loose->transform().localScale = {0, 0, 1};  // degenerate scale: no division by zero
  EXPECT_EQ(rt->ScreenPointToLocalPoint({1, 1}), Vec2());
}

}  // namespace
