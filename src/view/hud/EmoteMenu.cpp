/*
 * Builds the emote menu on its first enable: one object per picture of the source, each with an
 * image, an item and a button. A click runs the item's Select, which hands the stored index to the
 * match manager's DoEmote. Since the index is the position in the source's list, the order of that
 * list is what identifies an emote.
 */
#include "view/hud/EmoteMenu.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "sim/match/GameManager.h"
#include "view/effects/EmotePopup.h"

namespace Morvet {

void SampleEmoteMobileItem::Init(int id, const EmotePopup& source) {
  emoteID = id;
  // An id outside the list leaves the picture as it was, though emoteID still takes the value.
  if (platform::Image* image = spriteImage.Get(); image && id >= 0 && id < static_cast<int>(source.emotes.size()))
    image->sprite = source.emotes[id];
}

void SampleEmoteMobileItem::Select() {
  if (GameManager* gm = GameManager::instance(context())) gm->DoEmote(emoteID);
}

void SampleEmoteMobileMenu::ToggleMenu() {
  if (platform::GameObject* panel = list.Get()) panel->SetActive(!panel->activeSelf());
}

void SampleEmoteMobileMenu::OnEnable() {
  if (built_) return;
  // Set before the references are checked, so later enables never add a second set of items.
  built_ = true;
  SampleEmoteMobileItem* templ = templateEmoteItem.Get();
  EmotePopup* source = emoteSource.Get();
  platform::GameObject* parent = content.Get();
  if (!templ || !source || !parent) return;
  platform::GameObject& model = templ->gameObject();
  for (int i = 0; i < static_cast<int>(source->emotes.size()); ++i) {
    // An item is a copy of the template's tree: an image and a button.
    platform::GameObject* object = world().CreateObject("Emote " + std::to_string(i), &parent->transform());
    // Only the size is taken from the template; the components themselves are added new.
    if (auto* rect = model.GetComponent<platform::RectTransform>()) {
      auto* r = object->AddComponent<platform::RectTransform>();
      r->sizeDelta = rect->sizeDelta;
    }
    auto* image = object->AddComponent<platform::Image>();
    auto* item = object->AddComponent<SampleEmoteMobileItem>();
    item->spriteImage = image;
    item->Init(i, *source);
    auto* button = object->AddComponent<platform::Button>();
    button->onClick.Add([item] { item->Select(); });
  }
  model.SetActive(false);
}

}  // namespace Morvet
