#pragma once
// The menu's portrait of the player's character: a preview character, far
// from the rest of the scene, dressed in the carried selections (character,
// cosmetic items and colours) and drawn on the menu canvas by a
// PreviewMirror. It dresses the preview again whenever the selections change.
#include <string>
#include <vector>

#include "persistence/Cosmetics.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "sim/character/PlayerController.h"

namespace platform {
class GameObject;
class Image;
}  // namespace platform

namespace Morvet {

class MenuPortrait : public platform::Component {
 public:
  std::string playerPrefab = "Player";  // blueprint of the preview character
  // Where the preview character stands in the world.
  platform::Ref<platform::GameObject> previewHandler;
  // The plain icon the portrait replaces: hidden once the portrait shows.
  platform::Ref<platform::Image> plainIcon;

  void LateUpdate() override;

  // The character the portrait shows (null before the first frame).
  PlayerController* shown() const { return preview_.Get(); }

 private:
  // The carried selections the portrait wears, compared frame by frame.
  std::vector<float> Selections() const;

  platform::Ref<PlayerController> preview_;
  std::vector<float> shownSelections_;
};

// Makes a preview character (no physics, network or match) from `blueprint`
// under `handler`, showing the carried character's body; null (logged) when
// the blueprint is missing.
PlayerController* CreatePreviewCharacter(platform::World& world, const std::string& blueprint,
                                         platform::GameObject& handler);

}  // namespace Morvet
