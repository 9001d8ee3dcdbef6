#pragma once
// The way back out of the menu: Escape (or a gamepad's Start) closes the open
// panel that lies on top, and with none open shows the question whether to
// quit; the quit button asks the same. An Escape that ends typing in a text
// field only ends the typing.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
}

namespace Morvet {

class MenuPanels : public platform::Component {
 public:
  // The quit question (an overlay shown with SetActive).
  platform::Ref<platform::GameObject> quitQuestion;

  // Panels in drawing order, bottom first: the last open one closes first.
  void Add(std::function<bool()> isOpen, std::function<void()> close);
  // A panel shown and hidden with SetActive.
  void Add(const platform::Ref<platform::GameObject>& overlay);

  // What Escape does: closes the top open panel, else shows the quit question.
  void Back();
  void AskToQuit();
  // Ends the game (the quit question's answer).
  void Quit();

  void Update() override;
  void LateUpdate() override;

 private:
  struct Panel {
    std::function<bool()> isOpen;
    std::function<void()> close;
  };
  std::vector<Panel> panels_;
  bool typing_ = false;  // a text field had focus at the end of the last frame
};

}  // namespace Morvet
