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

}  // namespace Morvet
