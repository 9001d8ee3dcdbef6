#pragma once
// An on/off switch. A click flips it; onValueChanged is raised with the new
// value whenever it changes (not when set to the value it already has).
// The optional `graphic` (a check mark) is enabled exactly while on.
#include "platform/core/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Graphic* graphic = nullptr;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  void OnPointerClick(const PointerEventData&) override {
    if (IsInteractable()) SetIsOn(!isOn_);
  }
  void Awake() override { ShowGraphic(); }

 private:
  void Set(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    ShowGraphic();
    if (notify) onValueChanged.Raise(on);
  }
  void ShowGraphic() {
    if (graphic) graphic->SetEnabled(isOn_);
  }
  bool isOn_ = true;
};

}  // namespace platform
