/*
 * Click flips m_active and has Look paint it, while StartCheck paints only the on look, so picture
 * and state can differ until the next Click.
 */
#include "view/menu/ToggleImageButtonSing.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Morvet {

void ToggleImageButtonSing::Look(bool on) {
  if (platform::Image* i = imageComp.Get()) i->sprite = on ? active : inactive;
  if (platform::Text* t = text.Get()) t->color = on ? platform::Color::White() : kOffCaption;
}

void ToggleImageButtonSing::Click() {
  m_active = !m_active;
  Look(m_active);
}

void ToggleImageButtonSing::StartCheck() { Look(true); }

void ToggleImageButtonSing::Start() {
  m_active = false;
  // When isClicked is false, Look is not called and the picture stays as it was.
  if (isClicked) {
    Look(true);
    m_active = true;
  }
}

}  // namespace Morvet
