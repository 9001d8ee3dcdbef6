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
