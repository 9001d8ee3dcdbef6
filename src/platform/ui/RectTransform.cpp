#include "platform/ui/RectTransform.h"

#include "platform/core/Context.h"
#include "platform/ui/Canvas.h"

namespace platform {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 Scale2(const Transform& t) { return {t.localScale.x, t.localScale.y}; }
// An axis scaled to zero has no inverse, so it maps to 0 rather than to infinity or NaN.
Vec2 DivOrZero(Vec2 a, Vec2 b) { return {b.x != 0 ? a.x / b.x : 0, b.y != 0 ? a.y / b.y : 0}; }

}  // namespace

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

bool RectTransform::IsRoot() const { return GetComponent<Canvas>() != nullptr || parentRect() == nullptr; }

Vec2 RectTransform::ParentSize() const {
  RectTransform* p = parentRect();
  return p ? p->size() : Vec2{};
}

bool RectTransform::rightToLeft() const {
  if (direction != LayoutDirection::Inherit) return direction == LayoutDirection::RightToLeft;
  if (auto* c = GetComponent<Canvas>()) return c->rightToLeft();
  RectTransform* p = parentRect();
  return p && p->rightToLeft();
}

// A root is not placed in a parent, so there is nothing to mirror it in.
bool RectTransform::PlacedMirrored() const { return !IsRoot() && rightToLeft(); }

Vec2 RectTransform::placedPivot() const { return PlacedMirrored() ? Vec2{1 - pivot.x, pivot.y} : pivot; }

Vec2 RectTransform::size() const {
  if (auto* c = GetComponent<Canvas>()) return c->size();
  return Mul(ParentSize(), anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::SetSize(Vec2 s) {
  if (GetComponent<Canvas>()) return;  // a canvas is as large as the screen
  // Inverts size(): in a parent 200 wide with anchors 0.25 and 0.75, the anchors span 100, so a
  // width of 110 stores 10.
  sizeDelta = s - Mul(ParentSize(), anchorMax - anchorMin);
}

Vec2 RectTransform::PivotInParent() const {
  RectTransform* p = parentRect();
  if (!p) return anchoredPosition;
  Vec2 ps = p->size();
  Vec2 parentMin = -Mul(ps, p->placedPivot());
  Vec2 aMin = anchorMin, aMax = anchorMax, piv = pivot, offset = anchoredPosition;
  if (PlacedMirrored()) {
    aMin.x = 1 - anchorMax.x;
    aMax.x = 1 - anchorMin.x;
    piv.x = 1 - pivot.x;
    offset.x = -offset.x;
  }
  Vec2 anchor = aMin + Mul(aMax - aMin, piv);
  return parentMin + Mul(ps, anchor) + offset;
}

Vec2 RectTransform::LocalToCanvas(Vec2 local) const {
  if (GetComponent<Canvas>()) return Mul(size(), pivot) + local;
  // Scale applies about the pivot before the offset is added; CanvasToLocal undoes the two in
  // reverse order.
  Vec2 inParent = PivotInParent() + Mul(local, Scale2(transform()));
  RectTransform* p = parentRect();
  return p ? p->LocalToCanvas(inParent) : inParent;
}

Vec2 RectTransform::CanvasToLocal(Vec2 c) const {
  if (GetComponent<Canvas>()) return c - Mul(size(), pivot);
  RectTransform* p = parentRect();
  Vec2 inParent = p ? p->CanvasToLocal(c) : c;
  return DivOrZero(inParent - PivotInParent(), Scale2(transform()));
}

Rect RectTransform::CanvasRect() const {
  Vec2 s = size();
  Vec2 lo = -Mul(s, placedPivot());
  return Rect::FromCorners(LocalToCanvas(lo), LocalToCanvas(lo + s));
}

Rect RectTransform::ScreenRect() const {
  Canvas* c = canvas();
  float f = c ? c->scaleFactor() : 1.0f;
  Rect r = CanvasRect();
  return {r.min * f, r.size * f};
}

Vec2 RectTransform::ScreenPointToLocalPoint(Vec2 screen) const {
  Canvas* c = canvas();
  float f = c ? c->scaleFactor() : 1.0f;
  return CanvasToLocal(f > 0 ? screen / f : screen);
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  if (GetComponent<Canvas>()) return;
  Canvas* c = canvas();
  float f = c ? c->scaleFactor() : 1.0f;
  Vec2 canvasPoint = f > 0 ? screen / f : screen;
  RectTransform* p = parentRect();
  Vec2 inParent = p ? p->CanvasToLocal(canvasPoint) : canvasPoint;
  Vec2 delta = inParent - PivotInParent();
  if (PlacedMirrored()) delta.x = -delta.x;
  anchoredPosition += delta;
}

void RectTransform::MoveBy(Vec2 delta) {
  if (PlacedMirrored()) delta.x = -delta.x;
  anchoredPosition += delta;
}

GameObject* CreateUIObject(World& world, std::string name, Transform* parent) {
  GameObject* o = world.CreateObject(std::move(name), parent);
  o->AddComponent<RectTransform>();
  return o;
}

}  // namespace platform
