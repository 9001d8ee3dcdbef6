#pragma once
// Pictures of the HUD and the bubbles by content name ("ui/panel").
#include <string>

#include "content/ContentSprites.h"
#include "platform/render/Sprite.h"

namespace Morvet {

// The catalogue's picture of `name` drawn at `pixelSize`, pivot at the centre.
inline platform::Sprite HudSprite(const ContentSprites& sprites, const std::string& name,
                                  platform::Vec2 pixelSize = {64, 64}) {
  return platform::Sprite{sprites.File(name), 100, {0.5f, 0.5f}, pixelSize};
}

// The same for a UI image: at the picture's own size when the catalogue
// gives one, with its nine-slice frame (measured in that size).
inline platform::Sprite UiSprite(const ContentSprites& sprites, const std::string& name) {
  platform::Sprite s = HudSprite(sprites, name);
  const platform::Sprite listed = sprites.Get(name);
  if (listed.pixelSize.x > 0 && listed.pixelSize.y > 0) {
    s.pixelSize = listed.pixelSize;
    s.border = listed.border;
  }
  return s;
}

}  // namespace Morvet
