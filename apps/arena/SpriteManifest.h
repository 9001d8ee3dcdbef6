#pragma once
// The sprite manifest of the content (sprites/manifest.json): pictures by
// name with their size, pivot and pixels per unit, animations, and the map
// themes' tiles. Read once; a missing or broken manifest is logged and gives
// an empty one.
#include <map>
#include <string>
#include <vector>

#include "platform/render/AnimatorController.h"
#include "platform/render/Sprite.h"

namespace platform {
class Resources;
}

namespace arena {

class SpriteManifest {
 public:
  static SpriteManifest Load(const platform::Resources& resources, const std::string& path = "sprites/manifest.json");

  // The sprite of a name such as "tiles/forest/ground"; empty when unknown.
  platform::Sprite Get(const std::string& name) const;
  // Frames and rate of an animation ("pip_run"); no frames when unknown.
  platform::AnimationClip Clip(const std::string& name) const;
  // A theme's piece ("ground_top", "backgrounds/far") as a sprite name.
  std::string ThemePiece(const std::string& theme, const std::string& piece) const;
  // Parallax factor of a background sprite (0: fixed to the camera).
  float Parallax(const std::string& name) const;
  bool empty() const { return sprites_.empty(); }

 private:
  struct Entry {
    platform::Sprite sprite;
    float parallax = 0;
  };
  std::map<std::string, Entry> sprites_;
  std::map<std::string, platform::AnimationClip> clips_;
  std::map<std::string, std::map<std::string, std::string>> themes_;
};

}  // namespace arena
