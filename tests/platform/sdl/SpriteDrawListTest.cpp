// What the backend hands to SDL for sprites: window rectangles, pivots,
// flips, rotation, culling and order.
#include "platform/sdl/SpriteDrawList.h"

#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

using namespace platform;

namespace {

class SpriteDrawListTest : public ::testing::Test {
 protected:
  SpriteDrawListTest() : ctx(ContextOptions{"test", 1, std::make_shared<VirtualClock>()}) {
    ctx.Get<Screen>().Resize(800, 600);
    // 10 world units high over 600 pixels: 60 pixels per unit, the origin
    // at the window's centre (400, 300).
    camera = ctx.world().CreateObject("cam")->AddComponent<Camera>();
  }
  SpriteRenderer* Add(const char* name, Vec2 pos, Vec2 pixelSize = {120, 60}, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* o = ctx.world().CreateObject(name);
    o->transform().localPosition = {pos.x, pos.y, 0};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Sprite{std::string(name) + ".png", 60, pivot, pixelSize};
    return r;
  }
  std::vector<SpriteDrawCommand> Build(const PictureSize& size = {}) {
    return BuildSpriteDrawList(ctx.world(), *camera, size);
  }
  Context ctx;
  Camera* camera;
};

TEST_F(SpriteDrawListTest, PlacesThePivotOnTheObjectInWindowPixels) {
  // A 2 x 1 unit sprite pivoted at its bottom-left corner, at world (1, 1).
  Add("box", {1, 1}, {120, 60}, {0, 0});
  auto list = Build();
  ASSERT_EQ(list.size(), 1u);
  const SpriteDrawCommand& c = list[0];
  EXPECT_FLOAT_EQ(c.w, 120);
  EXPECT_FLOAT_EQ(c.h, 60);
  // World (1, 1) is window (460, 240) with y down; the rectangle rises from there.
  EXPECT_FLOAT_EQ(c.x, 460);
  EXPECT_FLOAT_EQ(c.y, 180);
  EXPECT_FLOAT_EQ(c.center.x, 0);
  EXPECT_FLOAT_EQ(c.center.y, 60);
}

TEST_F(SpriteDrawListTest, FlipsMirrorAboutThePivotAndRotationTurnsClockwiseOnScreen) {
  struct Case {
    bool flipX, flipY;
    Vec3 scale;
    float rotation;
    bool wantFlipX, wantFlipY;
    Vec2 wantCenter;  // pivot inside the rectangle, from its top-left corner
    float wantAngle;
  };
  // Pivot at (0.25, 0) of a 120 x 60 picture.
  const Case cases[] = {
      {false, false, {1, 1, 1}, 0, false, false, {30, 60}, 0},
      {true, false, {1, 1, 1}, 0, true, false, {90, 60}, 0},
      {false, true, {1, 1, 1}, 0, false, true, {30, 0}, 0},
      {false, false, {-1, 1, 1}, 0, true, false, {90, 60}, 0},     // negative scale flips
      {true, false, {-1, 1, 1}, 0, false, false, {30, 60}, 0},     // and two flips cancel
      {false, false, {1, 1, 1}, 90, false, false, {30, 60}, -90},  // counter-clockwise in the world
  };
  for (const Case& k : cases) {
    ctx.world().Clear();
    camera = ctx.world().CreateObject("cam")->AddComponent<Camera>();
    SpriteRenderer* r = Add("s", {0, 0}, {120, 60}, {0.25f, 0});
    r->flipX = k.flipX;
    r->flipY = k.flipY;
    r->transform().localScale = k.scale;
    r->transform().localRotation = k.rotation;
    auto list = Build();
    ASSERT_EQ(list.size(), 1u);
    const SpriteDrawCommand& c = list[0];
    SCOPED_TRACE(testing::Message() << "flip " << k.flipX << k.flipY << " scale.x " << k.scale.x << " rot "
                                    << k.rotation);
    EXPECT_EQ(c.flipX, k.wantFlipX);
    EXPECT_EQ(c.flipY, k.wantFlipY);
    EXPECT_FLOAT_EQ(c.center.x, k.wantCenter.x);
    EXPECT_FLOAT_EQ(c.center.y, k.wantCenter.y);
    EXPECT_FLOAT_EQ(c.angle, k.wantAngle);
    // The pivot stays on the object whatever the flips.
    EXPECT_FLOAT_EQ(c.x + c.center.x, 400);
    EXPECT_FLOAT_EQ(c.y + c.center.y, 300);
  }
}

TEST_F(SpriteDrawListTest, FollowsTheSortingOrderAndSkipsWhatTheCameraCannotSee) {
  ctx.Get<SortingLayers>().Set({"Background", "Default", "Front"});
  Add("front", {0, 0})->sortingLayerName = "Front";
  Add("back", {0, 0})->sortingLayerName = "Background";
  Add("mid2", {0, 0})->sortingOrder = 2;
  Add("mid1", {0, 0})->sortingOrder = 1;
  Add("far away", {40, 0});
  Add("edge", {7.5f, 0});  // its centre is off screen, its left part is not
  camera->transform().localPosition = {0.5f, 0, -10};
  std::string order;
  for (auto& c : Build()) order += c.path + " ";
  EXPECT_EQ(order, "back.png edge.png mid1.png mid2.png front.png ");
}

TEST_F(SpriteDrawListTest, MeasuresPicturesWhoseSizeTheSpriteDoesNotKnow) {
  SpriteRenderer* r = Add("unsized", {0, 0}, {0, 0});
  r->color = {1, 0, 0, 0.5f};
  EXPECT_TRUE(Build().empty());  // nothing to draw without a size
  auto list = Build([](const std::string& path) { return path == "unsized.png" ? Vec2{30, 90} : Vec2{}; });
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].w, 30);  // 0.5 x 1.5 units at 60 pixels per unit
  EXPECT_FLOAT_EQ(list[0].h, 90);
  EXPECT_EQ(list[0].pixelSize, Vec2(30, 90));
  EXPECT_FLOAT_EQ(list[0].color.a, 0.5f);
}

TEST_F(SpriteDrawListTest, ZoomingTheCameraScalesSprites) {
  Add("box", {0, 0});
  camera->orthographicSize = 2.5f;  // twice as close
  auto list = Build();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].w, 240);
  EXPECT_FLOAT_EQ(list[0].h, 120);
}

}  // namespace
