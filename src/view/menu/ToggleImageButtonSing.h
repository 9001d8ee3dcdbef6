#pragma once
// A two-state picture button (language and region choices): on shows the
// `active` sprite with a white caption, off the `inactive` sprite with a blue
// caption. The button marked isClicked is on when the screen opens.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace Morvet {

class ToggleImageButtonSing : public platform::Component {
 public:
  static constexpr platform::Color kOffCaption{20 / 255.0f, 143 / 255.0f, 187 / 255.0f, 1};

  platform::Ref<platform::Image> imageComp;
  platform::Sprite active;
  platform::Sprite inactive;
  platform::Ref<platform::Text> text;
  bool isClicked = false;

  bool Active() const { return m_active; }
  // Flips the state and shows its look.
  void Click();
  // Shows the on look without changing the state.
  void StartCheck();

  // Starts off, or on when isClicked is set.
  void Start() override;

 private:
  void Look(bool on);
  bool m_active = false;
};

}  // namespace Morvet
