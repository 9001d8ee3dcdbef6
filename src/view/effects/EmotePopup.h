#pragma once
// A character's speech bubble. It shows an emote picture for `duration`
// seconds and refuses a new one for `coolDown` seconds after each show. It
// is its own scene object that follows its character; over other
// participants' characters it mirrors to open toward the middle of the screen,
// and it stands above its character's name tag and health bar.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace platform {
class Animator;
class SpriteRenderer;
}  // namespace platform

namespace Morvet {

class PlayerController;

class EmotePopup : public platform::Component {
 public:
  std::vector<platform::Sprite> emotes;
  float coolDown = 2;
  float duration = 3;
  platform::Vec2 followOffset{0.3f, 2.0f};
  platform::Vec2 screenBound;
  platform::Vec2 boundOffset;  // editor aid only
  platform::Ref<platform::GameObject> rootFlipper;
  platform::Ref<platform::SpriteRenderer> emoteRend;
  platform::Ref<platform::Animator> anim;
  platform::Ref<PlayerController> owner;
  float curCD = 0;
  bool isOurOwn = false;
  // Seconds the close takes before the root is hidden (the close animation).
  float closeTime = 0.25f;

  bool isReady() const { return curCD <= 0; }
  // Shows emote `emoteID`; an index outside `emotes` is logged and ignored.
  void Show(int emoteID);
  void Hide();
  // Starts the close ("close" = true); the root is hidden when it ends.
  void DoneShow();

  void Start() override;
  void Update() override;

 private:
  // World units between the bar's top and the bubble.
  static constexpr float kBubbleGap = 0.05f;
  // The bubble's height: `followOffset` over its character, or higher where
  // that would put it behind the character's bar.
  float BubbleHeight(const PlayerController& character) const;
  bool hadOwner_ = false;
};

// The bubble blueprint's name, and its registration (a root with the emote
// renderer; the three shipped emote pictures).
inline constexpr const char* kEmotePopupBlueprint = "EmotePopup";
void RegisterEmotePopupBlueprint(platform::World& world);
// Creates the bubble of a character that starts and links both ways.
EmotePopup* SpawnEmotePopup(PlayerController& character);
// The bubble of `character`; nullptr when it has none.
EmotePopup* EmotePopupOf(PlayerController& character);

}  // namespace Morvet
