#pragma once
// A push button: onClick is raised when a pointer is pressed and released
// over it while it is interactable.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Button : public Selectable {
 public:
  Event<> onClick;

  // Clicks from code (bindings, keyboard navigation): same rules as a pointer.
  void Click() {
    if (IsInteractable()) onClick.Raise();
  }
  void OnPointerClick(const PointerEventData&) override { Click(); }
};

}  // namespace platform
