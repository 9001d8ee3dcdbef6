#pragma once
// The name and the health, shield and fire-rate bars over one character,
// placed over it on screen after every other update. Opponents' health bars
// show only when the match shows enemy health. The bar removes itself when
// its character is gone or dead. Bars of characters standing close stand
// side by side at their height instead of running together.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Image;
class Slider;
class Text;
class CanvasGroup;
}  // namespace platform

namespace Morvet {

class GameManager;
class PlayerController;

// Screen places of bars `size` large that keep apart: `wanted` in a fixed
// order (participant order). Bars at heights closer than `size.y` form a
// row; in a row, bars that would overlap stand side by side, in the order of
// their characters from the left (participant order on one spot), centred
// on their characters' mean x. No bar moves up or down, so each stays at
// its character's head.
std::vector<platform::Vec2> KeepBarsApart(const std::vector<platform::Vec2>& wanted, platform::Vec2 size);

// The screen top (pixels from the bottom) of the bar shown over `character`
// where it was last placed; false when the character shows no bar.
bool FloatingBarTop(const PlayerController& character, float& top);

class FloatingBar : public platform::Component {
 public:
  platform::Ref<PlayerController> owner;
  float yOffset = 1.6f;
  platform::Color nameTextColorOwner = platform::Color::White();
  float colorFadeSpeed = 4;  // not driven
  platform::Ref<platform::Text> playerNameText;
  platform::Ref<platform::Image> hpFill;
  platform::Ref<platform::Image> shieldFill;
  platform::Ref<platform::Slider> rateOfFireIndicator;
  platform::Ref<platform::GameObject> hpBarObj;
  platform::Ref<platform::GameObject> shieldBarObj;
  platform::Ref<platform::CanvasGroup> cg;  // not driven
  platform::Ref<GameManager> gm;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Where the bar stands over its character before bars are kept apart.
  bool WantedScreenPoint(platform::Vec2& at);

  int lastHealth = 0;  // not driven
};

}  // namespace Morvet
