/*
 * Turns the sprite renderers of a world into window-pixel rectangles for one camera, keeping the
 * order CollectSprites gives. Positions and culling stay in y-up screen coordinates; only the
 * finished pivot position is turned into SDL's y-down form.
 */
#include "platform/sdl/SpriteDrawList.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

std::vector<SpriteDrawCommand> BuildSpriteDrawList(World& world, const Camera& camera, const PictureSize& pictureSize) {
  std::vector<SpriteDrawCommand> out;
  const Screen& screen = world.context().Get<Screen>();
  const float screenH = static_cast<float>(screen.height);
  // Pixels per world unit: 720 pixels showing 10 units give 72. A camera without positive height
  // gets an empty list instead of a division by zero.
  const float ppu = camera.worldHeight() > 0 ? camera.pixelHeight() / camera.worldHeight() : 0;
  if (ppu <= 0) return out;
  const float vx = camera.viewportOrigin.x * static_cast<float>(screen.width);
  const float vy = camera.viewportOrigin.y * screenH;
  const float vw = camera.pixelWidth(), vh = camera.pixelHeight();
  const float cameraRotation = camera.transform().rotation();

  for (SpriteRenderer* r : CollectSprites(world)) {
    const Sprite& sprite = r->sprite;
    Vec2 size = r->drawnSize();
    Vec2 nominal = sprite.pixelSize;
    // Only a zero drawn size asks the callback. If pixelsPerUnit is not positive, the size stays
    // zero and the sprite is skipped below.
    if (size == Vec2{} && pictureSize) {
      nominal = pictureSize(sprite.path);
      if (sprite.pixelsPerUnit > 0) size = nominal / sprite.pixelsPerUnit;
    }
    const Transform& t = r->transform();
    Vec3 scale = t.lossyScale();
    float w = size.x * std::fabs(scale.x) * ppu, h = size.y * std::fabs(scale.y) * ppu;
    // Written as a negation so that NaN sizes are skipped too.
    if (!(w > 0 && h > 0)) continue;

    Vec3 p = camera.WorldToScreenPoint(t.position());
    // Cull by the circle around the pivot that holds the whole rectangle.
    float reach = std::sqrt(w * w + h * h);
    if (p.x + reach < vx || p.x - reach > vx + vw || p.y + reach < vy || p.y - reach > vy + vh) continue;

    SpriteDrawCommand c;
    c.renderer = r;
    c.path = sprite.path;
    c.pixelSize = nominal;
    // A negative scale mirrors as well, so it cancels a set flip flag; w and h already use the
    // absolute scale.
    c.flipX = r->flipX != (scale.x < 0);
    c.flipY = r->flipY != (scale.y < 0);
    // Mirroring happens about the pivot, so the pivot keeps its place.
    float px = c.flipX ? 1 - sprite.pivot.x : sprite.pivot.x;
    // The pivot is measured from the bottom, SDL's centre from the top: pivot 0.25 on a height of
    // 100 gives 75, or 25 when flipped.
    float pyFromTop = c.flipY ? sprite.pivot.y : 1 - sprite.pivot.y;
    c.center = {px * w, pyFromTop * h};
    c.x = p.x - c.center.x;
    c.y = (screenH - p.y) - c.center.y;
    c.w = w;
    c.h = h;
    // World angles turn counter-clockwise with y up; SDL's turn clockwise.
    c.angle = -(t.rotation() - cameraRotation);
    c.color = r->color;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace platform
