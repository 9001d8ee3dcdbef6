#pragma once
// Scrolls a content element inside a viewport (this object's rectangle
// unless `viewport` is set) by dragging or the mouse wheel. The content is
// kept inside its scroll range; normalized positions are 1 at the top (and
// 0 at the left) and 0 at the bottom (1 at the right). Put a RectMask on the
// viewport so that hidden rows do not catch pointers.
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class RectTransform;

class ScrollRect : public Component, public PointerHandler {
 public:
  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 20;  // canvas units per wheel step

  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float t);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float t);

  void OnDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  bool WantsDrag() const override { return true; }
  bool WantsScroll() const override { return true; }
  void LateUpdate() override { Clamp(); }

 private:
  RectTransform* View() const;
  // Moves the content by a canvas-unit offset, then keeps it in range.
  void MoveContent(Vec2 delta);
  void Clamp();
};

}  // namespace platform
