// Picture textures by path: one load per path, SVG rasterised at the
// sprite's size, missing and broken files remembered and logged once, exact
// rasters at a drawn size and tint.
#include "platform/sdl/TextureCache.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SoftwareTarget.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

using namespace platform;

namespace {

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("arena-texcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "sprites");
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    IMG_SavePNG(red, (root / "sprites/red.png").string().c_str());
    SDL_FreeSurface(red);
    std::ofstream(root / "sprites/tall.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
                                                "<rect width='10' height='20' fill='#00ff00'/></svg>";
    std::ofstream(root / "sprites/half.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
                                                "<rect width='5' height='20' fill='#00ff00'/></svg>";
    std::ofstream(root / "sprites/broken.png") << "not a picture";
    previous = log::SetSink([this](LogLevel, std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override {
    log::SetSink(previous);
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  std::vector<std::string> logged;
  LogSink previous;
  test::SoftwareTarget target{8, 8};
};

TEST_F(TextureCacheTest, LoadsEachPathOnceAndFindsTheExtension) {
  Resources res(root);
  TextureCache cache(target.renderer, res);
  const auto& a = cache.Get("sprites/red.png");
  ASSERT_NE(a.texture, nullptr);
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(a.nominalSize, Vec2(4, 2));
  // Pictures without transparent pixels are known to need no blending.
  EXPECT_TRUE(a.opaque);
  EXPECT_TRUE(cache.Get("sprites/tall.svg").opaque);
  EXPECT_FALSE(cache.Get("sprites/half.svg").opaque);
  EXPECT_EQ(cache.Get("sprites/red.png").texture, a.texture);
  EXPECT_EQ(cache.loads(), 3);  // one per picture
  // Known extensions are appended, like every resource path, and sprite
  // names are found under sprites/.
  EXPECT_NE(cache.Get("sprites/red").texture, nullptr);
  EXPECT_NE(cache.Get("red").texture, nullptr);
  EXPECT_EQ(cache.loads(), 5);
}

TEST_F(TextureCacheTest, RasterisesSvgAtTheSpriteSizeTimesTheRasterScale) {
  Resources res(root);
  struct Case {
    float rasterScale;
    Vec2 pixelSize;
    int wantW, wantH;
  };
  for (Case c : {Case{1, {}, 10, 20}, Case{1, {40, 80}, 40, 80}, Case{2, {40, 80}, 80, 160}, Case{2, {}, 20, 40}}) {
    TextureCache cache(target.renderer, res, c.rasterScale);
    const auto& e = cache.Get("sprites/tall.svg", c.pixelSize);
    ASSERT_NE(e.texture, nullptr);
    EXPECT_EQ(e.width, c.wantW) << c.rasterScale << " " << c.pixelSize.x;
    EXPECT_EQ(e.height, c.wantH);
    EXPECT_EQ(e.nominalSize, c.pixelSize == Vec2{} ? Vec2(10, 20) : c.pixelSize);
  }
  // Drawn at other scales, the picture is rasterised again at the next power
  // of two; drawn at the same bucket again, it is not.
  TextureCache cache(target.renderer, res);
  struct Scaled {
    float drawScale;
    int wantW;
  };
  for (Scaled s : {Scaled{1, 10}, Scaled{1.5f, 20}, Scaled{2, 20}, Scaled{3, 40}, Scaled{40, 40}, Scaled{0.4f, 5},
                   Scaled{0.01f, 3}})
    EXPECT_EQ(cache.Get("sprites/tall.svg", {}, s.drawScale).width, s.wantW) << s.drawScale;
  EXPECT_EQ(cache.loads(), 5);  // 1, 2, 4, 1/2 and 1/4
}

TEST_F(TextureCacheTest, MissingBrokenAndEscapingPathsAreRememberedAndLoggedOnce) {
  Resources res(root);
  TextureCache cache(target.renderer, res);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cache.Get("sprites/none.png").texture, nullptr);
    EXPECT_EQ(cache.Get("sprites/broken.png").texture, nullptr);
    EXPECT_EQ(cache.Get("../outside.png").texture, nullptr);
  }
  EXPECT_EQ(logged.size(), 3u);
  EXPECT_EQ(cache.loads(), 1);  // only the broken file was read, once
  EXPECT_EQ(cache.size(), 3u);
}

TEST_F(TextureCacheTest, ExactRastersHaveTheDrawnSizeAndTintAndAreRemadeOnlyForSteadySizes) {
  Resources res(root);
  TextureCache cache(target.renderer, res);
  const auto* e = cache.GetExact("sprites/tall.svg", {}, 30, 61, {1, 0.5f, 1, 1});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 30);  // the document is 10 x 20: a pixel off its shape is cut at the edges
  EXPECT_EQ(e->height, 61);
  EXPECT_TRUE(e->opaque);  // the raster covers the whole rectangle
  SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(target.renderer, e->texture, nullptr, nullptr);
  EXPECT_NEAR(target.At(4, 4).g, 128, 2);  // the tint is in the pixels
  EXPECT_EQ(target.At(4, 4).r, 0);
  // Not of the picture's shape, not a vector picture, out of range: none.
  EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 30, 30), nullptr);
  EXPECT_EQ(cache.GetExact("sprites/red.png", {}, 8, 4), nullptr);
  EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 0, 0), nullptr);
  EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 5000, 10000), nullptr);
  // Half alpha is baked in too.
  EXPECT_FALSE(cache.GetExact("sprites/tall.svg", {}, 10, 20, {1, 1, 1, 0.5f})->opaque);

  // Up to four variants at once; asked again, each is the same raster.
  const auto* big = cache.GetExact("sprites/tall.svg", {}, 20, 40);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(cache.GetExact("sprites/tall.svg", {}, 40, 80), nullptr);
  const int loads = cache.loads();
  EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 20, 40), big);
  // A fifth that keeps changing (a zoom) or alternates with a kept one gets none...
  for (int i = 0; i < 3 * TextureCache::kSteadyAsks; ++i) {
    EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 50 + i, 100 + 2 * i), nullptr);
    EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 2, 4), nullptr);
    cache.GetExact("sprites/tall.svg", {}, 20, 40);
  }
  EXPECT_EQ(cache.loads(), loads);
  // ...and one asked for steadily replaces the variant drawn longest ago.
  for (int i = 1; i < TextureCache::kSteadyAsks; ++i) EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 5, 10), nullptr);
  const auto* small = cache.GetExact("sprites/tall.svg", {}, 5, 10);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->width, 5);
  EXPECT_EQ(cache.loads(), loads + 1);
  EXPECT_EQ(cache.GetExact("sprites/tall.svg", {}, 20, 40), big);  // drawn lately: kept
}

}  // namespace
