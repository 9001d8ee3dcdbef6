// Drawing order of sprite renderers: layer, order in layer, then depth.
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include "platform/core/Context.h"

using namespace platform;

namespace {

TEST(SpriteRendererTest, CollectsVisibleSpritesBackToFront) {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  ctx.Get<SortingLayers>().Set({"Background", "Default", "Characters", "UI"});
  auto make = [&](const char* name, const char* layer, int order, float z) {
    GameObject* o = ctx.world().CreateObject(name);
    o->transform().localPosition = {0, 0, z};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite.path = std::string("sprites/") + name + ".png";
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
  };
  make("hero", "Characters", 0, 0);
  make("sky", "Background", 5, 0);
  make("gun", "Characters", 1, 0);
  make("far", "Characters", 0, 3);   // same layer and order as hero, further back
  make("odd", "NoSuchLayer", 0, 0);  // unknown layers sort as Default
  make("hidden", "UI", 0, 0)->color.a = 0;
  make("off", "UI", 0, 0)->SetEnabled(false);
  make("blank", "UI", 0, 0)->sprite = Sprite{};

  std::string order;
  for (SpriteRenderer* r : CollectSprites(ctx.world())) order += r->gameObject().name + " ";
  EXPECT_EQ(order, "sky odd far hero gun ");
}

TEST(SpriteRendererTest, DrawnSizeComesFromSpritePixelsUnlessSet) {
  Sprite s{"a.png", 100, {0.5f, 0}, {64, 128}};
  EXPECT_EQ(s.worldSize(), Vec2(0.64f, 1.28f));
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  auto* r = ctx.world().CreateObject()->AddComponent<SpriteRenderer>();
  r->sprite = s;
  EXPECT_EQ(r->drawnSize(), Vec2(0.64f, 1.28f));
  r->size = {2, 3};
  EXPECT_EQ(r->drawnSize(), Vec2(2, 3));
  EXPECT_EQ((Sprite{"a.png", 0, {}, {64, 64}}.worldSize()), Vec2());  // no division by zero
}

}  // namespace

namespace {

// A background picture covering a view keeps its shape (its sun stays round)
// on a wide and an upright screen.
TEST(CoverSizeTest, APictureCoversTheAreaKeepingItsShape) {
  struct Case {
    Vec2 picture, area, size;
  } cases[] = {
      {{16, 9}, {32, 18}, {32, 18}},       // same shape: exactly the area
      {{16, 9}, {9, 16}, {28.4444f, 16}},  // upright view: as tall, wider than it
      {{4, 3}, {16, 9}, {16, 12}},         // wide view: as wide, taller than it
      {{0, 9}, {16, 9}, {16, 9}},          // no size known: the area
  };
  for (const Case& c : cases) {
    const Vec2 s = math::CoverSize(c.picture, c.area);
    EXPECT_NEAR(s.x, c.size.x, 1e-3f);
    EXPECT_NEAR(s.y, c.size.y, 1e-3f);
    if (c.picture.x > 0) {
      EXPECT_NEAR(s.x / s.y, c.picture.x / c.picture.y, 1e-4f);
    }
  }
}

}  // namespace
