#pragma once
// Places the active children of its object in a column (Vertical) or a row
// (Horizontal), in hierarchy order, from the top / left edge inside padding
// with `spacing` between them. Each child keeps its own size along the
// layout axis (or its LayoutElement's preferred size); across it the child
// is stretched to the inner width/height when controlChildCrossSize is set,
// otherwise aligned by crossAlignment. With fitContent the group's own size
// along the axis becomes the content size (scroll list content).
// Layout runs every LateUpdate, and at once through LayoutNow.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RectTransform;

// Overrides how a child is measured by a layout group.
class LayoutElement : public Component {
 public:
  float preferredWidth = -1;   // < 0: use the child's own width
  float preferredHeight = -1;  // < 0: use the child's own height
  bool ignoreLayout = false;
};

enum class LayoutAxis { Vertical, Horizontal };
enum class LayoutAlignment { Start, Center, End };

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  explicit LayoutGroup(LayoutAxis axis = LayoutAxis::Vertical) : axis(axis) {}

  LayoutAxis axis;
  Padding padding;
  float spacing = 0;
  bool controlChildCrossSize = true;
  LayoutAlignment crossAlignment = LayoutAlignment::Start;
  bool fitContent = false;
  bool reverseArrangement = false;

  // Positions the children now (nested groups first).
  void LayoutNow();
  // Size the children need along the axis, padding included (after a layout).
  float contentSize() const { return contentSize_; }

  void LateUpdate() override { LayoutNow(); }

 private:
  float contentSize_ = 0;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(LayoutAxis::Vertical) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(LayoutAxis::Horizontal) {}
};

}  // namespace platform
