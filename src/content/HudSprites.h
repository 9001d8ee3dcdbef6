#pragma once
// Pictures of the HUD and the bubbles by content name ("ui/panel").
#include <string>

#include "platform/render/Sprite.h"

namespace Morvet {

// The sprite "sprites/<name>.svg" with its pixel size, pivot at the centre.
inline platform::Sprite HudSprite(const std::string& name, platform::Vec2 pixelSize = {64, 64}) {
  return platform::Sprite{"sprites/" + name + ".svg", 100, {0.5f, 0.5f}, pixelSize};
}

}  // namespace Morvet
