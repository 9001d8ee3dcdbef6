#pragma once
// The on-screen stick (a move stick and an aim-and-fire stick in a match).
// It sits on its touch area, hears the press, drag and release of a finger
// there and turns the finger's offset from the area's pivot into values
// -1..1, clamped to a travel radius; the knob shows the offset.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class RectTransform;
}

namespace Morvet {

// The knob offset and the values a touch point gives.
struct StickReading {
  platform::Vec2 offset;  // knob position, within `restriction` of the centre
  float xValue = 0, yValue = 0, progress = 0;
};
// `inputPos` is the touch point in the area's space; a released stick with
// snapsBack reads at the centre, one without keeps the last point.
StickReading ReadStick(platform::Vec2 inputPos, bool holding, bool snapsBack, float restriction);

class Joystick : public platform::Component, public platform::PointerHandler {
 public:
  platform::Ref<platform::Component> shtbuttton;  // editor link; not used by the logic
  float restriction = 80;                         // radius of the knob's travel in the area's units
  bool snapsBack = true;
  platform::Ref<platform::RectTransform> touchArea;  // this object's rectangle when unset
  platform::Ref<platform::RectTransform> stick;      // the knob

  float xValue = 0;
  float yValue = 0;
  float progress = 0;
  bool isHolding = false;

  void OnEnable() override;
  void Update() override;
  void OnPointerDown(const platform::PointerEventData& e) override;
  void OnDrag(const platform::PointerEventData& e) override;
  void OnPointerUp(const platform::PointerEventData& e) override;
  bool WantsDrag() const override { return true; }

  // The last touch point in the area's space (tests set it through the events).
  platform::Vec2 inputPos() const { return inputPos_; }

 private:
  void Track(platform::Vec2 screen);
  platform::Vec2 inputPos_;
  bool centred_ = false;
};

}  // namespace Morvet
