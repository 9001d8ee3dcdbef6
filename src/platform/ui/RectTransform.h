#pragma once
// Layout of a UI element inside its parent's rectangle, in canvas units
// (y up, origin at the canvas' bottom-left corner):
//   size          = parent size x (anchorMax - anchorMin) + sizeDelta
//   pivot point   = parent rect point at lerp(anchorMin, anchorMax, pivot)
//                   + anchoredPosition
// The object's Transform localScale (x, y) scales the element about its pivot
// (and everything under it). The parent is the nearest parent object with a
// RectTransform; the element on a Canvas object covers the whole canvas.
//
// The fields describe a left-to-right layout. An element whose direction
// resolves to right to left (its own, else its parent's, at the top its
// canvas's) is placed mirrored inside its parent: anchor x a -> 1 - a, pivot
// x p -> 1 - p, anchoredPosition.x -> -x. A subtree that must keep its
// sides whatever the language (the match world's overlays, thumb controls)
// sets LeftToRight.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/LayoutDirection.h"
#include "platform/ui/Rect.h"

namespace platform {

class Canvas;
class World;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  LayoutDirection direction = LayoutDirection::Inherit;

  // Anchors at the parent's corners with no margin: fills the parent.
  void Stretch();
  // Unscaled size of the element's rectangle.
  Vec2 size() const;
  // Sets the size along the element's own anchors (sizeDelta is adjusted).
  void SetSize(Vec2 size);

  // Whether this element (and, unless they choose otherwise, its children)
  // is laid out right to left.
  bool rightToLeft() const;
  // The pivot as placed: mirrored in x when the element is.
  Vec2 placedPivot() const;

  // The canvas this element belongs to (on this object or a parent).
  Canvas* canvas() const;
  RectTransform* parentRect() const;
  // Rectangle in canvas units and in screen pixels (scale included).
  Rect CanvasRect() const;
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vec2 screen) const { return ScreenRect().Contains(screen); }
  // A screen point in this element's own space: relative to its pivot,
  // unscaled (a point on the pivot is (0, 0)).
  Vec2 ScreenPointToLocalPoint(Vec2 screen) const;
  // Moves the element so that its pivot sits on a screen point.
  void SetScreenPosition(Vec2 screen);
  // Moves the element by a distance in its parent's units (right is right,
  // whichever way the element reads).
  void MoveBy(Vec2 delta);

 private:
  bool PlacedMirrored() const;
  Vec2 PivotInParent() const;  // in the parent's local space
  Vec2 LocalToCanvas(Vec2 local) const;
  Vec2 CanvasToLocal(Vec2 canvasPoint) const;
  Vec2 ParentSize() const;
  bool IsRoot() const;
};

// A new object with a RectTransform under `parent` (nullptr: at the top).
GameObject* CreateUIObject(World& world, std::string name, Transform* parent);

}  // namespace platform
