#pragma once
// Base of the widgets the player operates (buttons, toggles, sliders, input
// fields): whether it reacts, whether it is held down, and selection
// notifications from the event system. A non-interactable widget still
// catches pointers (it blocks what lies under it) but does nothing.
#include "platform/core/Component.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;

  // Interactable, active and enabled, and no CanvasGroup above turns it off.
  bool IsInteractable() const { return interactable && isActiveAndEnabled() && GroupInteractable(gameObject()); }
  // A pointer pressed it and has not been released yet.
  bool isPressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData&) override {
    if (IsInteractable()) pressed_ = true;
  }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnDisable() override { pressed_ = false; }

  // The event system selected or deselected this widget's object.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

 protected:
  bool pressed_ = false;
};

}  // namespace platform
