#pragma once
// What the backend hands to SDL for the world seen by one camera: one
// command per visible sprite renderer, in drawing order (back first), in
// SDL's window pixels (origin top-left, y down) with the rotation as SDL
// takes it (degrees clockwise about `center`, flips applied inside the
// rectangle). Built without SDL so its geometry can be checked headless.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Camera;
class SpriteRenderer;
class World;

struct SpriteDrawCommand {
  const SpriteRenderer* renderer = nullptr;
  std::string path;
  Vec2 pixelSize;      // the sprite's nominal pixel size (for SVG rasterisation)
  float x = 0, y = 0;  // top-left corner of the unrotated rectangle
  float w = 0, h = 0;
  Vec2 center;      // rotation centre (the pivot), relative to (x, y)
  float angle = 0;  // degrees clockwise on screen
  bool flipX = false, flipY = false;
  Color color;
};

// The pixel size of a picture when the sprite does not know it (the texture
// cache measures it); may be empty.
using PictureSize = std::function<Vec2(const std::string& path)>;

// Commands for the sprites `camera` sees; renderers entirely outside its
// viewport are skipped.
std::vector<SpriteDrawCommand> BuildSpriteDrawList(World& world, const Camera& camera,
                                                   const PictureSize& pictureSize = {});

}  // namespace platform
