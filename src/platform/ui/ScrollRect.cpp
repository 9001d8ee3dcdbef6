#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

struct Range {
  float overflow;  // content larger than the view by this much (may be < 0)
  float offset;    // how far the content is scrolled
};

Range VerticalRange(const Rect& view, const Rect& content) {
  // Offset grows as the content moves up. A 300 high content in a 100 high view overflows by 200;
  // moved up by 50, its normalized position is 1 - 50 / 200 = 0.75.
  return {content.size.y - view.size.y, content.max().y - view.max().y};
}

Range HorizontalRange(const Rect& view, const Rect& content) {
  return {content.size.x - view.size.x, view.min.x - content.min.x};
}

}  // namespace

RectTransform* ScrollRect::View() const { return viewport ? viewport : GetComponent<RectTransform>(); }

float ScrollRect::verticalNormalizedPosition() const {
  RectTransform* v = View();
  if (!content || !v) return 1;
  Range r = VerticalRange(v->CanvasRect(), content->CanvasRect());
  return r.overflow > 0 ? math::Clamp01(1 - r.offset / r.overflow) : 1.0f;
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  RectTransform* v = View();
  if (!content || !v) return;
  Range r = VerticalRange(v->CanvasRect(), content->CanvasRect());
  float desired = (1 - math::Clamp01(t)) * std::max(0.0f, r.overflow);
  MoveContent({0, desired - r.offset});
}

float ScrollRect::horizontalNormalizedPosition() const {
  RectTransform* v = View();
  if (!content || !v) return 0;
  Range r = HorizontalRange(v->CanvasRect(), content->CanvasRect());
  return r.overflow > 0 ? math::Clamp01(r.offset / r.overflow) : 0.0f;
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
  RectTransform* v = View();
  if (!content || !v) return;
  Range r = HorizontalRange(v->CanvasRect(), content->CanvasRect());
  float desired = math::Clamp01(t) * std::max(0.0f, r.overflow);
  MoveContent({-(desired - r.offset), 0});
}

void ScrollRect::MoveContent(Vec2 delta) {
  if (!content) return;
  content->MoveBy(delta);
  Clamp();
}

void ScrollRect::Clamp() {
  RectTransform* v = View();
  if (!content || !v) return;
  Rect view = v->CanvasRect(), c = content->CanvasRect();
  if (vertical) {
    Range r = VerticalRange(view, c);
    float wanted = math::Clamp(r.offset, 0, std::max(0.0f, r.overflow));
    content->MoveBy({0, wanted - r.offset});
  }
  if (horizontal) {
    Range r = HorizontalRange(view, c);
    float wanted = math::Clamp(r.offset, 0, std::max(0.0f, r.overflow));
    content->MoveBy({-(wanted - r.offset), 0});
  }
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  Canvas* c = GetComponent<RectTransform>() ? GetComponent<RectTransform>()->canvas() : nullptr;
  float f = c ? c->scaleFactor() : 1.0f;
  // Pointer deltas are in screen pixels: at scale factor 2, a drag of 30 pixels moves the content
  // 15 units.
  Vec2 d = e.delta / f;
  MoveContent({horizontal ? d.x : 0, vertical ? d.y : 0});
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  float d = -e.scroll * scrollSensitivity;
  // The wheel drives one axis only, and vertical wins when both are enabled.
  if (vertical) MoveContent({0, d});
  else if (horizontal) MoveContent({-d, 0});
}

}  // namespace platform
