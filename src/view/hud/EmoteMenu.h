#pragma once
// The touch emote menu: one item per emote picture of a bubble; tapping an
// item shows that emote over the local player's character on every client
// (the menu stays open).
#include "platform/core/Component.h"

namespace platform {
class Image;
}

namespace Morvet {

class EmotePopup;

class SampleEmoteMobileItem : public platform::Component {
 public:
  int emoteID = 0;
  platform::Ref<platform::Image> spriteImage;

  // Shows emote `id` of `source` and remembers its index.
  void Init(int id, const EmotePopup& source);
  // Asks the match manager to send the emote for the local character.
  void Select();
};

class SampleEmoteMobileMenu : public platform::Component {
 public:
  platform::Ref<platform::GameObject> list;
  platform::Ref<EmotePopup> emoteSource;
  platform::Ref<SampleEmoteMobileItem> templateEmoteItem;
  platform::Ref<platform::GameObject> content;

  void ToggleMenu();
  void OnEnable() override;

 private:
  bool built_ = false;
};

}  // namespace Morvet
