#pragma once
// Pointer events the UI event system delivers. Any component can receive
// them by also deriving from PointerHandler (buttons, sliders, an on-screen
// joystick's touch area). Press, release and click go to the topmost hit
// element or its nearest parent with a handler; drags go to the nearest one
// whose WantsDrag() is true, and wheel steps to the nearest whose
// WantsScroll() is true (so a list scrolls when dragged over its buttons).
#include "platform/core/Math.h"
#include "platform/input/Keys.h"

namespace platform {

class GameObject;

// The mouse's pointer id; touches use their finger ids (0 and up).
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
  int pointerId = kMousePointerId;
  Vec2 position;       // screen pixels
  Vec2 delta;          // since the previous event of this pointer
  Vec2 pressPosition;  // where the press started
  MouseButton button = MouseButton::Left;
  GameObject* pressTarget = nullptr;  // object that received the press
  float scroll = 0;                   // wheel steps (OnScroll)
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // Released over the same object that was pressed.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  virtual void OnScroll(const PointerEventData&) {}
  virtual bool WantsDrag() const { return false; }
  virtual bool WantsScroll() const { return false; }
};

}  // namespace platform
