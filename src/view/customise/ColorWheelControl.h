#pragma once
// The customisation screen's colour wheel: a hue ring round a square whose
// horizontal axis is whiteness and vertical axis blackness. A press on the
// ring drags the hue, a press inside drags whiteness and blackness; the
// result goes into the carried colour being edited (body, eye, pupil or hat)
// and re-tints the preview. The hit areas come from the wheel's own drawn
// rectangle, so they fit any window size.
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class Image;
class RectTransform;
}  // namespace platform

namespace Morvet {

class CharacterCustomizer;

// Hue colour of angle a (radians): each channel is 1 within 60 degrees of its
// own hue, falls linearly to 0 at 120 degrees, and is 0 beyond.
platform::Color HueColor(float a);
// lerp(lerp(hue, white, whiteness), black, blackness), opaque.
platform::Color WheelColor(float hue, float whiteness, float blackness);

class ColorWheelControl : public platform::Component, public platform::PointerHandler {
 public:
  // The ring of the drawn wheel, as shares of its half width (the ring
  // picture's inner and outer edge, with a little slack outside).
  static constexpr float kRingInner = 0.72f;
  static constexpr float kRingOuter = 1.02f;

  platform::Color Selection{1, 0, 0, 1};
  int itemIndex = 32;  // 1 eye, 2 pupil, 3 hat, anything else the body
  platform::Ref<CharacterCustomizer> cc;
  float outer = 0;         // hue angle, radians, counter-clockwise from the right
  platform::Vec2 inner{};  // x whiteness, y blackness, 0..1
  bool dragOuter = false, dragInner = false;
  platform::Ref<platform::Image> mat;  // the square, tinted with the hue
  platform::Ref<platform::RectTransform> RectTrans;
  platform::Ref<platform::RectTransform> SelectorOut, SelectorIn;
  float halfSize = 0;  // half the wheel's width (its own units)

  void ItemChange(int index) { itemIndex = index; }
  // Places the wheel on a colour without writing it anywhere.
  void PickColor(platform::Color c);
  // A press at a screen point: starts a ring or inner drag when it hits one.
  void OnClick(platform::Vec2 screen);

  void OnPointerDown(const platform::PointerEventData& e) override;
  void OnDrag(const platform::PointerEventData& e) override;
  void OnPointerUp(const platform::PointerEventData& e) override;
  bool WantsDrag() const override { return true; }

  void Start() override;
  void Update() override;

  void updateMaterial();
  void updateColor();

 private:
  // A screen point in the wheel's own units, from its centre, y up.
  platform::Vec2 Local(platform::Vec2 screen) const;
  void PlaceSelectors();
  platform::Vec2 pointer_{};
  bool started_ = false;
};

}  // namespace Morvet
