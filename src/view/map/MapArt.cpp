#include "view/map/MapArt.h"

#include <cmath>

#include "content/ContentSprites.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace Morvet {
namespace {

using platform::Vec2;

bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      inside = !inside;
  }
  return inside;
}

// Keeps a background picture over the whole view of the main camera.
class BackgroundCover : public platform::Component {
 public:
  void LateUpdate() override {
    auto* cam = platform::Camera::main(world());
    auto* r = gameObject().GetComponent<platform::SpriteRenderer>();
    if (!cam || !r) return;
    platform::Vec3 eye = cam->transform().position();
    platform::Vec3 p = transform().position();
    transform().SetPosition({eye.x, eye.y, p.z});
    // Covers the view keeping the picture's shape (stretched, the sun turned
    // into an ellipse on an upright screen); the overflow lies off screen.
    r->size = platform::math::CoverSize(r->sprite.pixelSize, Vec2{cam->worldWidth(), cam->worldHeight()} * 1.02f);
  }
};

class TilePlacer {
 public:
  TilePlacer(platform::World& world, platform::Transform* parent, const Morvet::ContentSprites& sprites,
             std::string theme)
      : world_(world), parent_(parent), sprites_(sprites), theme_(std::move(theme)) {}

  void Place(const std::string& piece, Vec2 center, Vec2 size, float rotation = 0, int order = -5) {
    platform::Sprite sprite = sprites_.Get(sprites_.ThemePiece(theme_, piece));
    if (sprite.empty()) return;
    auto* o = world_.CreateObject(piece, parent_);
    o->transform().localPosition = {center.x, center.y, 0};
    o->transform().localRotation = rotation;
    auto* r = o->AddComponent<platform::SpriteRenderer>();
    r->sprite = sprite;
    r->size = size;
    r->sortingLayerName = "Ground";
    r->sortingOrder = order;
    ++count_;
  }
  int count() const { return count_; }

 private:
  platform::World& world_;
  platform::Transform* parent_;
  const Morvet::ContentSprites& sprites_;
  std::string theme_;
  int count_ = 0;
};

void FillBox(TilePlacer& t, Vec2 min, Vec2 max) {
  float w = max.x - min.x, h = max.y - min.y;
  if (w <= 0 || h <= 0) return;
  if (h <= 0.6f) {  // a thin platform
    int n = std::max(1, static_cast<int>(std::lround(w)));
    float step = w / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      std::string piece = n == 1       ? "thin_platform"
                          : i == 0     ? "platform_left"
                          : i == n - 1 ? "platform_right"
                                       : "platform_mid";
      t.Place(piece, {min.x + step * (static_cast<float>(i) + 0.5f), (min.y + max.y) / 2}, {step, h});
    }
    return;
  }
  bool wall = w <= 2.5f && h > 2 * w;
  int cols = std::max(1, static_cast<int>(std::lround(w))), rows = std::max(1, static_cast<int>(std::lround(h)));
  float cw = w / static_cast<float>(cols), rh = h / static_cast<float>(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      std::string piece = wall ? "wall" : r == rows - 1 ? "ground_top" : "ground";
      t.Place(piece, {min.x + cw * (static_cast<float>(c) + 0.5f), min.y + rh * (static_cast<float>(r) + 0.5f)},
              {cw, rh});
    }
}

}  // namespace

std::string ThemeForMap(const std::string& displayName) {
  if (displayName == "Skyline") return "ice";
  if (displayName == "Caverns") return "forest";
  return "industrial";
}

int BuildMapArt(platform::World& world, const Morvet::GameMapData& map, const Morvet::ContentSprites& sprites,
                const std::string& theme, platform::Transform* parent) {
  auto* root = world.CreateObject("MapArt", parent);
  TilePlacer placer(world, &root->transform(), sprites, theme);
  for (const Morvet::SolidShape& s : map.solids) {
    switch (s.kind) {
      case Morvet::SolidShape::Kind::Box: FillBox(placer, s.box.min, s.box.max); break;
      case Morvet::SolidShape::Kind::Polygon: {
        if (s.points.size() < 3) break;
        Vec2 lo = s.points[0], hi = s.points[0];
        for (Vec2 p : s.points)
          lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        for (float x = std::floor(lo.x); x < hi.x; x += 1)
          for (float y = std::floor(lo.y); y < hi.y; y += 1) {
            Vec2 c{x + 0.5f, y + 0.5f};
            if (!InsidePolygon(s.points, c)) continue;
            bool top = !InsidePolygon(s.points, {c.x, c.y + 1});
            placer.Place(top ? "ground_top" : "ground", c, {1, 1});
          }
        break;
      }
      case Morvet::SolidShape::Kind::Chain: {
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
          Vec2 a = s.points[i], b = s.points[i + 1], d = b - a;
          float len = std::sqrt(d.x * d.x + d.y * d.y);
          if (len <= 0) continue;
          float angle = std::atan2(d.y, d.x) * 57.29578f;
          int n = std::max(1, static_cast<int>(std::lround(len)));
          for (int k = 0; k < n; ++k) {
            Vec2 c = a + d * ((static_cast<float>(k) + 0.5f) / static_cast<float>(n));
            // The piece hangs under the line so its top edge is the walkable one.
            Vec2 down = platform::math::Rotate({0, -0.125f}, angle);
            placer.Place("thin_platform", c + down, {len / static_cast<float>(n), 0.25f}, angle);
          }
        }
        break;
      }
    }
  }
  return placer.count();
}

void BuildMapBackgrounds(platform::World& world, const Morvet::ContentSprites& sprites, const std::string& theme,
                         platform::Transform* parent) {
  const char* layers[] = {"far", "mid", "near"};
  for (int i = 0; i < 3; ++i) {
    platform::Sprite s = sprites.Get(sprites.ThemePiece(theme, std::string("backgrounds/") + layers[i]));
    if (s.empty()) continue;
    auto* bg = world.CreateObject(std::string("Background ") + layers[i], parent);
    bg->transform().localPosition = {0, 0, 10.0f - static_cast<float>(i)};
    auto* r = bg->AddComponent<platform::SpriteRenderer>();
    r->sprite = s;
    r->sortingLayerName = "Background";
    r->sortingOrder = -30 + 10 * i;
    auto* cover = bg->AddComponent<BackgroundCover>();
    cover->LateUpdate();  // placed before the first frame is drawn
  }
}

}  // namespace Morvet
