#pragma once
// The picture of a playable character's icon (its data names the sprite).
#include "content/ContentSprites.h"
#include "platform/render/Sprite.h"
#include "sim/data/CharacterData.h"

namespace Morvet {

inline platform::Sprite CharacterIcon(const ContentSprites& sprites, const CharacterData& data) {
  if (data.icon.empty()) return {};
  return platform::Sprite{sprites.File(data.icon), 100, {0.5f, 0.5f}, {}};
}

}  // namespace Morvet
