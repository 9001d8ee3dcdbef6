#pragma once
// An arrow selector: a list of items stepped through with a next and a
// previous button, optionally wrapping around at the ends. Every frame it
// shows the current item's name, value and picture where it has labels for
// them, and without wrapping it greys out the button of the end it stands at.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace Morvet {

class SelectorUI : public platform::Component {
 public:
  struct Item {
    std::string name;
    int value = 0;
    platform::Sprite icon;
  };

  std::vector<Item> items;
  bool loop = false;
  platform::Ref<platform::Button> next;
  platform::Ref<platform::Button> prev;
  platform::Ref<platform::Text> nameText;   // optional
  platform::Ref<platform::Text> valueText;  // optional
  platform::Ref<platform::Image> preview;   // optional
  platform::Event<> onChangeSelected;
  int curSelected = 0;

  // The current item; items must not be empty.
  const Item& GetSelectedItem() const { return items.at(static_cast<std::size_t>(curSelected)); }

  void Next();
  void Prev();

  void Start() override;
  void Update() override;
};

}  // namespace Morvet
