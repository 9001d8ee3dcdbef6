/*
 * Swaps sprites on the tab buttons: a tab's two pictures change together, a missing picture is
 * skipped, and Uncheck puts all tabs in the inactive look.
 */
#include "view/customise/CustomiseMenuManager.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace Morvet {

namespace {
void Look(const platform::Ref<platform::Image>& image, const platform::Sprite& sprite) {
  if (platform::Image* i = image.Get()) i->sprite = sprite;
}
}  // namespace

void ToggleImageButton::TrueClick() {
  Look(imageComp, active);
  Look(imageTwo, activeTwo);
}

void ToggleImageButton::FalseClick() {
  Look(imageComp, inactive);
  Look(imageTwo, inactiveTwo);
}

void ToggleImageButton::OnEnable() {
  // Just the first enable turns clicking on, so a later change to canClick survives hiding and
  // showing the tab.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  canClick = true;
}

void CustomiseMenuManager::Uncheck() {
  if (platform::GameObject* o = AddMenu.Get()) o->SetActive(false);
  for (const auto& tab : menu)
    if (ToggleImageButton* t = tab.Get()) t->FalseClick();
}

}  // namespace Morvet
