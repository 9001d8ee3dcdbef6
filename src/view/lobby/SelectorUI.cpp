/*
 * Keeps an index into a list and redraws the labels from it every frame, so Next and Prev only
 * move the index and raise the event.
 */
#include "view/lobby/SelectorUI.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Morvet {

void SelectorUI::Start() {
  curSelected = 0;
  if (platform::Button* b = next.Get()) b->interactable = true;
  if (platform::Button* b = prev.Get()) b->interactable = true;
}

void SelectorUI::Update() {
  if (items.empty()) return;
  const int count = static_cast<int>(items.size());
  if (curSelected < 0 || curSelected >= count) curSelected = 0;  // the list was replaced
  const Item& item = GetSelectedItem();
  if (platform::Text* t = nameText.Get()) t->text = item.name;
  if (platform::Text* t = valueText.Get()) t->text = std::to_string(item.value);
  if (platform::Image* i = preview.Get()) i->sprite = item.icon;
  // With loop set this block is skipped, and both buttons stay enabled as Start left them.
  if (!loop) {
    // With 3 items and index 2 the test is 2 < 2, so next goes grey and prev stays usable.
    if (platform::Button* b = next.Get()) b->interactable = curSelected < count - 1;
    if (platform::Button* b = prev.Get()) b->interactable = curSelected > 0;
  }
}

void SelectorUI::Next() {
  const int count = static_cast<int>(items.size());
  if (curSelected < count - 1) ++curSelected;
  else if (loop && count > 0) curSelected = 0;
  else return;
  // A step refused at the end returns before this, so listeners hear only of steps taken.
  onChangeSelected.Raise();
}

void SelectorUI::Prev() {
  const int count = static_cast<int>(items.size());
  if (curSelected > 0) --curSelected;
  else if (loop && count > 0) curSelected = count - 1;
  else return;
  onChangeSelected.Raise();
}

}  // namespace Morvet
