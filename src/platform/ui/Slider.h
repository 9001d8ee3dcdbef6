#pragma once
// A value between minValue and maxValue, set by code or by pressing and
// dragging along the slider's own rectangle. With wholeNumbers the value is
// rounded. onValueChanged is raised when the value actually changes. The
// optional fillRect / handleRect are moved to show the value (their anchors
// along the slider's direction are set). In a right-to-left layout their
// anchors are mirrored, so a horizontal slider fills from the right and a
// press maps to the value shown there.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  Event<float> onValueChanged;
  SliderDirection direction = SliderDirection::LeftToRight;
  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  // Sets the range (swapped when given backwards) and re-clamps the value.
  void SetRange(float min, float max);
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // Position of the value in the range, 0..1 (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool WantsDrag() const override { return true; }
  void Awake() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  void SetFromPointer(Vec2 screen);
  void UpdateVisuals();
  bool FillMirrored() const;

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace platform
