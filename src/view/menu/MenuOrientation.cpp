#include "view/menu/MenuOrientation.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Morvet {

namespace {
constexpr float kPanelMargin = 0.96f;  // of the canvas a scaled panel may take
}

void MenuOrientation::Upright(platform::RectTransform* rt, Place upright) {
  if (!rt) return;
  // Takes the control's present values as its wide place, so register it before Apply has moved
  // it. Only anchorMin is kept and later given to both anchors, so the control must not be
  // stretched between two.
  entries_.push_back({platform::Ref<platform::RectTransform>(rt),
                      {rt->anchorMin, rt->anchoredPosition, rt->sizeDelta, upright.pivotAtAnchor},
                      upright});
}

void MenuOrientation::FitPanel(platform::RectTransform* panel) {
  if (panel) panels_.emplace_back(panel);
}

void MenuOrientation::Stack(platform::RectTransform* rt, float spacing) {
  auto* group = rt ? rt->GetComponent<platform::LayoutGroup>() : nullptr;
  if (group) stacks_.push_back({platform::Ref<platform::LayoutGroup>(group), group->axis, group->spacing, spacing});
}

void MenuOrientation::LateUpdate() {
  const platform::Canvas* c = canvas.Get();
  if (!c) return;
  const platform::Vec2 s = c->size();
  if (s.x != lastSize_.x || s.y != lastSize_.y) Apply();
}

void MenuOrientation::Apply() {
  const platform::Canvas* c = canvas.Get();
  if (!c) return;
  const platform::Vec2 size = c->size();
  lastSize_ = size;
  upright_ = size.y > size.x;
  for (Entry& e : entries_) {
    platform::RectTransform* rt = e.rt.Get();
    if (!rt) continue;
    const Place& p = upright_ ? e.tall : e.wide;
    rt->anchorMin = rt->anchorMax = p.anchor;
    if (p.pivotAtAnchor) rt->pivot = p.anchor;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
  }
  for (StackEntry& e : stacks_) {
    platform::LayoutGroup* group = e.group.Get();
    if (!group) continue;
    group->axis = upright_ ? platform::LayoutAxis::Vertical : e.wideAxis;
    group->spacing = upright_ ? e.tallSpacing : e.wideSpacing;
  }
  for (auto& ref : panels_) {
    platform::RectTransform* rt = ref.Get();
    if (!rt) continue;
    const platform::Vec2 s = rt->sizeDelta;
    float f = 1;
    if (s.x > 0) f = std::min(f, kPanelMargin * size.x / s.x);
    if (s.y > 0) f = std::min(f, kPanelMargin * size.y / s.y);
    rt->transform().localScale = {f, f, 1};
  }
}

}  // namespace Morvet
