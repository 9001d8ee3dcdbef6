#pragma once
// Draws a sprite at its object's transform, tinted and optionally mirrored.
// Renderers are ordered by sorting layer, then order in layer, then by z
// (larger z further back); `CollectSprites` gives the backend that list.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace platform {

class World;

class SpriteRenderer : public Component {
 public:
  Sprite sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // Drawn size in world units; zero uses the sprite's own size.
  Vec2 size;

  // Enabled, active and showing a sprite.
  bool visible() const { return isActiveAndEnabled() && !sprite.empty() && color.a > 0; }
  // Drawn size before the transform's scale.
  Vec2 drawnSize() const { return size == Vec2{} ? sprite.worldSize() : size; }
};

// Names of the sorting layers, back to front ("Default" is always there).
// A per-client service; unknown layer names sort as "Default".
class SortingLayers {
 public:
  SortingLayers() : names_{"Default"} {}
  void Set(std::vector<std::string> backToFront);
  int IndexOf(const std::string& name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// Visible sprite renderers of the world in drawing order (back first).
std::vector<SpriteRenderer*> CollectSprites(World& world);

}  // namespace platform
