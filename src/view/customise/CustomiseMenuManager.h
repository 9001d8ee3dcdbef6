#pragma once
// The customisation screen's kind tabs: each tab is a two-picture toggle
// (icon and background) showing its active or inactive look.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace platform {
class GameObject;
class Image;
}  // namespace platform

namespace Morvet {

class ToggleImageButton : public platform::Component {
 public:
  platform::Ref<platform::Image> imageComp, imageTwo;
  platform::Sprite active, activeTwo, inactive, inactiveTwo;
  bool canClick = false;
  platform::Event<> OnBtnClick;

  void TrueClick();
  void FalseClick();
  void OnEnable() override;

 private:
  bool enabledOnce_ = false;
};

class CustomiseMenuManager : public platform::Component {
 public:
  std::vector<platform::Ref<ToggleImageButton>> menu;
  platform::Ref<platform::GameObject> AddMenu;

  // Hides AddMenu and shows every tab in its inactive look.
  void Uncheck();
};

}  // namespace Morvet
