/*
 * Turns touches into stick values in two steps: the pointer handlers only record the last point
 * and whether a finger is down, and Update passes both through ReadStick. Readers of xValue,
 * yValue and progress therefore see a touch after the next Update.
 */
#include "view/hud/Joystick.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Morvet {

using platform::Vec2;

StickReading ReadStick(Vec2 inputPos, bool holding, bool snapsBack, float restriction) {
  StickReading r;
  if (restriction <= 0) return r;  // a stick without travel reads centred
  Vec2 v = (!holding && snapsBack) ? Vec2{} : inputPos;
  const float length = v.Length();
  // Scaling the whole vector keeps its direction. With restriction 80, a touch at (120,160) has
  // length 200 and becomes (48,64), which gives 0.6, 0.8 and progress 1.
  if (length > restriction) v = v * (restriction / length);
  r.offset = v;
  r.xValue = v.x / restriction;
  r.yValue = v.y / restriction;
  r.progress = v.Length() / restriction;
  return r;
}

void Joystick::OnEnable() {
  if (centred_) return;
  centred_ = true;
  if (platform::RectTransform* knob = stick.Get()) knob->anchoredPosition = {};
}

void Joystick::Update() {
  const StickReading r = ReadStick(inputPos_, isHolding, snapsBack, restriction);
  if (platform::RectTransform* knob = stick.Get()) knob->anchoredPosition = r.offset;
  xValue = r.xValue;
  yValue = r.yValue;
  progress = r.progress;
}

void Joystick::Track(Vec2 screen) {
  platform::RectTransform* area = touchArea.Get();
  if (!area) area = GetComponent<platform::RectTransform>();
  if (area) inputPos_ = area->ScreenPointToLocalPoint(screen);
  isHolding = true;
}

void Joystick::OnPointerDown(const platform::PointerEventData& e) { Track(e.position); }
void Joystick::OnDrag(const platform::PointerEventData& e) { Track(e.position); }
// The point is kept; ReadStick decides whether a released stick returns to the centre.
void Joystick::OnPointerUp(const platform::PointerEventData&) { isHolding = false; }

}  // namespace Morvet
