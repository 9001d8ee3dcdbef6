#include "view/customise/ColorWheelControl.h"

#include <algorithm>

#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "view/customise/CharacterCustomizer.h"

namespace Morvet {

using platform::Color;
using platform::Vec2;

namespace {

constexpr float kPi = platform::math::kPi;

// asin(cos(x)) is a triangle wave, pi/2 at 0 and -pi/2 at pi. Scaling makes it run from 2 to -1,
// and the clamp cuts the flat parts: 90 degrees gives 0.5.
float Channel(float x) { return std::clamp(std::asin(std::cos(x)) * (2 / kPi) * 1.5f + 0.5f, 0.0f, 1.0f); }
Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Green and blue are shifted by 120 and 240 degrees. At 60 degrees red and green are both 1 and
// blue is 0, which is yellow.
Color HueColor(float a) { return {Channel(a), Channel(2 * kPi / 3 - a), Channel(4 * kPi / 3 - a), 1}; }

// Black is mixed in last, so blackness 1 is black at any whiteness. Red with 0.5 and 0.5 becomes
// (1, 0.5, 0.5), then (0.5, 0.25, 0.25).
Color WheelColor(float hue, float whiteness, float blackness) {
  return Lerp(Lerp(HueColor(hue), Color::White(), whiteness), Color::Black(), blackness);
}

void ColorWheelControl::Start() {
  if (platform::RectTransform* r = RectTrans.Get()) {
    const Vec2 size = r->size();
    halfSize = size.x / 2;
    for (auto* s : {SelectorOut.Get(), SelectorIn.Get()})
      if (s) s->sizeDelta = size / 8;
  }
  Selection = {1, 0, 0, 1};
  started_ = true;
  updateMaterial();
  PlaceSelectors();
}

Vec2 ColorWheelControl::Local(Vec2 screen) const {
  const platform::RectTransform* r = RectTrans.Get();
  if (!r) return {};
  // From the pivot to the centre of the rectangle.
  const Vec2 size = r->size();
  const Vec2 centre{(0.5f - r->placedPivot().x) * size.x, (0.5f - r->placedPivot().y) * size.y};
  const Vec2 p = r->ScreenPointToLocalPoint(screen);
  return {p.x - centre.x, p.y - centre.y};
}

void ColorWheelControl::OnClick(Vec2 screen) {
  // Measures the rectangle itself when Start hasn't stored the half width yet; a width of zero is
  // refused because it is divided by below.
  const float h = halfSize > 0 ? halfSize : (RectTrans ? RectTrans->size().x / 2 : 0);
  if (h <= 0) return;
  const Vec2 v = Local(screen);
  const float d = std::sqrt(v.x * v.x + v.y * v.y);
  pointer_ = screen;
  // For a half width of 100 the ring takes distances 72 to 102; a press farther out starts no
  // drag.
  if (d >= kRingInner * h && d <= kRingOuter * h) dragOuter = true;
  else if (d < kRingInner * h) dragInner = true;
  platform::log::Debug("ColorWheelControl: press at ", d / h, " of the half width (ring ", dragOuter, ", inner ",
                       dragInner, ")");
}

void ColorWheelControl::OnPointerDown(const platform::PointerEventData& e) { OnClick(e.position); }
void ColorWheelControl::OnDrag(const platform::PointerEventData& e) { pointer_ = e.position; }
void ColorWheelControl::OnPointerUp(const platform::PointerEventData& e) {
  pointer_ = e.position;
  // Must run before the flags are cleared, or it would ignore the pointer.
  Update();  // the release point counts
  dragOuter = dragInner = false;
}

void ColorWheelControl::Update() {
  const float h = halfSize;
  if (dragOuter) {
    const Vec2 v = Local(pointer_);
    // The exact centre has no angle, so the last hue is kept there.
    if (v.x != 0 || v.y != 0) outer = std::atan2(v.y, v.x);
    updateMaterial();
    updateColor();
  } else if (dragInner && h > 0) {
    // Whiteness grows to the right and blackness downwards, as the square's shading is drawn.
    const Vec2 v = Local(pointer_);
    // The square spans -h/2 to h/2, and a pointer outside it sticks to its edge. With h 100, the
    // point (25, -50) gives whiteness 0.75 and blackness 1; PlaceSelectors maps that back to the
    // same point.
    inner = {(std::clamp(v.x, -h / 2, h / 2) + h / 2) / h, (std::clamp(-v.y, -h / 2, h / 2) + h / 2) / h};
    updateColor();
  }
  PlaceSelectors();
}

void ColorWheelControl::PlaceSelectors() {
  const float h = halfSize;
  // The ring selector sits on the hue's angle, under the pointer that set it.
  if (platform::RectTransform* s = SelectorOut.Get())
    s->anchoredPosition = {std::cos(outer) * h * 0.85f, std::sin(outer) * h * 0.85f};
  if (platform::RectTransform* s = SelectorIn.Get()) s->anchoredPosition = {h * inner.x - h / 2, h / 2 - h * inner.y};
}

void ColorWheelControl::updateMaterial() {
  if (platform::Image* i = mat.Get()) i->color = HueColor(outer);
}

void ColorWheelControl::updateColor() {
  Selection = WheelColor(outer, inner.x, inner.y);
  DataCarrier& carried = DataCarrier::Of(context());
  switch (itemIndex) {
    case 1: carried.eyeColor = Selection; break;
    case 2: carried.pupilColor = Selection; break;
    case 3: carried.hatColor = Selection; break;
    default:
      carried.selectedColor = Selection;
      carried.bodyColorPicked = true;
      break;
  }
  if (CharacterCustomizer* c = cc.Get()) c->ColorChange();
}

void ColorWheelControl::PickColor(Color c) {
  // Yields the hue angle: yellow (1, 1, 0) gives atan2(1.73, 1), 60 degrees. A grey gives angle 0
  // and is placed by blackness alone, at whiteness 1: grey 0.4 becomes (1, 0.6).
  outer = std::atan2(std::sqrt(3.0f) * (c.g - c.b), 2 * c.r - c.g - c.b);
  const float lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
  inner = {lo == hi ? 1.0f : lo, 1 - hi};
  updateMaterial();
  // Before Start the wheel's size isn't measured; Start places the selectors itself from the
  // values stored here.
  if (started_) PlaceSelectors();
}

}  // namespace Morvet
