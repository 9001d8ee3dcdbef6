/*
 * Lays out children in two passes: the first collects them and measures their lengths along the
 * axis, the second places them one after another with a cursor. Between the passes the group may
 * resize itself to the measured total, so its size is read again before placing. Results are
 * written into each child's anchors, sizeDelta and anchoredPosition, replacing what was set there.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void LayoutGroup::LayoutNow() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  const bool vertical = axis == LayoutAxis::Vertical;

  std::vector<RectTransform*> children;
  for (Transform* t : transform().children()) {
    GameObject& o = t->gameObject();
    if (o.IsDestroyed() || !o.activeSelf()) continue;
    auto* rt = o.GetComponent<RectTransform>();
    auto* le = o.GetComponent<LayoutElement>();
    if (!rt || (le && le->ignoreLayout)) continue;
    // Nested groups go first because one with fitContent changes its own size, which is measured
    // below.
    if (auto* nested = o.GetComponent<LayoutGroup>(); nested && nested->isActiveAndEnabled()) nested->LayoutNow();
    children.push_back(rt);
  }
  if (reverseArrangement) std::reverse(children.begin(), children.end());

  // Measure along the axis.
  std::vector<float> lengths;
  float total = vertical ? padding.top + padding.bottom : padding.left + padding.right;
  for (RectTransform* rt : children) {
    auto* le = rt->GetComponent<LayoutElement>();
    float preferred = le ? (vertical ? le->preferredHeight : le->preferredWidth) : -1;
    float len = preferred >= 0 ? preferred : (vertical ? rt->size().y : rt->size().x);
    lengths.push_back(len);
    total += len;
  }
  // Three children of 20 with spacing 5 and padding 10 at both ends need 60 + 10 + 20 = 90. The
  // check also keeps the unsigned count from wrapping when there are no children.
  if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
  contentSize_ = total;

  if (fitContent) {
    Vec2 s = self->size();
    (vertical ? s.y : s.x) = total;
    self->SetSize(s);
  }

  const Vec2 size = self->size();
  const float crossInner = vertical ? size.x - padding.left - padding.right : size.y - padding.top - padding.bottom;
  float cursor = vertical ? padding.top : padding.left;
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform* rt = children[i];
    float len = lengths[i];
    // Anchored to the group's top-left corner.
    rt->anchorMin = rt->anchorMax = {0, 1};
    Vec2 childSize = rt->size();
    (vertical ? childSize.y : childSize.x) = len;
    float cross = vertical ? childSize.x : childSize.y;
    if (controlChildCrossSize) cross = crossInner;
    (vertical ? childSize.x : childSize.y) = cross;
    // Both anchors are the same point, so the parent's size adds nothing and sizeDelta is the
    // whole size.
    rt->sizeDelta = childSize;

    float crossOffset = 0;
    if (!controlChildCrossSize) {
      if (crossAlignment == LayoutAlignment::Center) crossOffset = (crossInner - cross) / 2;
      if (crossAlignment == LayoutAlignment::End) crossOffset = crossInner - cross;
    }
    // Top-left corner of the child's slot, relative to the group's top-left.
    float left = vertical ? padding.left + crossOffset : cursor;
    float top = vertical ? cursor : padding.top + crossOffset;
    // The position is that of the pivot, and y points up, hence the minus. A 100x20 child with a
    // centred pivot at left 10, top 5 gets (60, -15).
    rt->anchoredPosition = {left + childSize.x * rt->pivot.x, -(top + childSize.y * (1 - rt->pivot.y))};
    cursor += len + spacing;
  }
}

}  // namespace platform
