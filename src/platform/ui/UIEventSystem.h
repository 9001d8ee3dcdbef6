#pragma once
// Routes pointers to UI elements (a per-client service; a Canvas creates it).
// Each frame, right after Input samples the devices, it hit-tests the mouse
// (left button) and every touch against the active canvases: the topmost
// graphic that catches pointers wins (higher canvas sortingOrder first, then
// later in the hierarchy on top). Press, release and click go to the
// PointerHandlers of that element or its nearest parent with one, drags and
// wheel steps to the nearest that wants them (see PointerEvents.h); the
// pressed element keeps receiving drag and release even when the pointer
// leaves it. When a drag starts on another element than the pressed one
// (a list dragged over its buttons), the press is released without a click. Pressing selects the pressed Selectable
// (and deselects the previous one); the selected InputField receives typed text.
#include <map>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class Input;
class Selectable;

class UIEventSystem final : public Subsystem {
 public:
  explicit UIEventSystem(Context& ctx);
  ~UIEventSystem() override;
  UIEventSystem(const UIEventSystem&) = delete;
  UIEventSystem& operator=(const UIEventSystem&) = delete;

  void BeginFrame() override;

  // Objects of the graphics under a screen point, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screen) const;
  // The topmost one, or nullptr.
  GameObject* Raycast(Vec2 screen) const;
  // Whether a pointer is over a UI element now (kMousePointerId or a finger id).
  bool IsPointerOverUI(int pointerId = kMousePointerId) const;

  GameObject* selected() const { return selected_.Get(); }
  // Selects an object (nullptr clears): OnDeselect then OnSelect.
  void SetSelected(GameObject* object);

  // When false the system ignores pointers and typing (the game's own
  // input still works).
  bool enabled = true;
  // A finger's press or lift that lands on no control takes the nearest
  // interactable control under what it landed on whose rectangle, grown to
  // this size (screen pixels) about its centre, holds it: a fingertip is
  // wider than a small button.
  float minimumTouchTarget = 44;

 private:
  struct Pointer {
    Ref<GameObject> pressTarget, dragTarget;
    Vec2 pressPosition, lastPosition;
    MouseButton button = MouseButton::Left;
    bool down = false, dragging = false;
  };
  void Press(int id, Vec2 pos, MouseButton button);
  void Move(int id, Vec2 pos);
  void Release(int id, Vec2 pos);
  void Scroll(Vec2 pos, float steps);
  // What pointer `id` at `pos` presses: the topmost graphic, or for a
  // finger a near control (see minimumTouchTarget).
  GameObject* PressTarget(int id, Vec2 pos) const;
  void Type();

  Context& ctx_;
  Input& input_;
  std::map<int, Pointer> pointers_;
  std::map<int, Vec2> positions_;  // last known position of each pointer
  Ref<GameObject> selected_;
};

}  // namespace platform
