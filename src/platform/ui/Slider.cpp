#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace platform {

void Slider::SetRange(float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return;
  if (min > max) std::swap(min, max);
  min_ = min;
  max_ = max;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) v = min_;
  v = math::Clamp(v, min_, max_);
  // Rounding after the clamp can step past an end, hence the two corrections: in a range of 0 to
  // 2.6, the value 2.6 rounds to 3 and is brought back to 2.
  if (whole_) v = std::round(v);
  if (whole_ && v > max_) v = std::floor(max_);  // a range inside one integer step
  if (whole_ && v < min_) v = std::ceil(min_);
  bool changed = v != value_;
  value_ = v;
  // The value and visuals are updated before the event is raised, so listeners that read the
  // slider see the new state.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Raise(v);
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetNormalizedValue(float t) { SetValue(math::Lerp(min_, max_, math::Clamp01(t))); }

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::SetFromPointer(Vec2 screen) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Vec2 size = rt->size();
  const Vec2 pivot = rt->placedPivot();
  Vec2 local = rt->ScreenPointToLocalPoint(screen) + Vec2{size.x * pivot.x, size.y * pivot.y};
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float extent = vertical ? size.y : size.x;
  if (extent <= 0) return;
  float t = (vertical ? local.y : local.x) / extent;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  // A mirrored layout shows the fill from the right (its anchors are mirrored).
  if (!vertical && FillMirrored()) t = 1 - t;
  SetNormalizedValue(t);
}

bool Slider::FillMirrored() const {
  const RectTransform* shown = fillRect ? fillRect : handleRect;
  return shown && shown->rightToLeft();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  auto set = [&](Vec2& v, float x) { (vertical ? v.y : v.x) = x; };
  if (fillRect) {
    set(fillRect->anchorMin, reversed ? 1 - t : 0);
    set(fillRect->anchorMax, reversed ? 1 : t);
  }
  if (handleRect) {
    float at = reversed ? 1 - t : t;
    set(handleRect->anchorMin, at);
    set(handleRect->anchorMax, at);
  }
}

}  // namespace platform
