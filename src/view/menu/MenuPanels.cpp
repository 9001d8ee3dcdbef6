/*
 * Turns one press of Cancel into one step back: the quit question goes first, then the last added
 * open panel, and only then is quitting asked about. LateUpdate records whether a text field has
 * focus, and the next frame's Update reads that.
 */
#include "view/menu/MenuPanels.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIEventSystem.h"

namespace Morvet {

void MenuPanels::Add(std::function<bool()> isOpen, std::function<void()> close) {
  panels_.push_back({std::move(isOpen), std::move(close)});
}

void MenuPanels::Add(const platform::Ref<platform::GameObject>& overlay) {
  // The reference is looked up at each call, so an overlay that no longer exists counts as closed.
  Add([overlay] { return overlay.Get() && overlay.Get()->activeSelf(); },
      [overlay] {
        if (platform::GameObject* o = overlay.Get()) o->SetActive(false);
      });
}

void MenuPanels::Back() {
  if (platform::GameObject* q = quitQuestion.Get(); q && q->activeSelf()) {
    q->SetActive(false);
    return;
  }
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
    if (it->isOpen && it->isOpen()) {
      if (it->close) it->close();
      return;
    }
  }
  AskToQuit();
}

void MenuPanels::AskToQuit() {
  // Without a question to show, the game quits at once.
  if (platform::GameObject* q = quitQuestion.Get()) q->SetActive(true);
  else Quit();
}

void MenuPanels::Quit() {
  platform::log::Info("menu: quitting");
  context().RequestQuit(0);
}

void MenuPanels::Update() {
  const auto& input = context().Get<platform::Input>();
  if (!input.GetButtonDown("Cancel")) return;
  if (typing_) return;  // that Escape ended the typing
  Back();
}

void MenuPanels::LateUpdate() {
  // Cleared first, because any of the lookups below may find nothing.
  typing_ = false;
  if (auto* events = context().Find<platform::UIEventSystem>())
    if (platform::GameObject* selected = events->selected())
      if (auto* field = selected->GetComponent<platform::InputField>()) typing_ = field->isFocused();
}

}  // namespace Morvet
