/*
 * Folds the enabled groups on an object and its ancestors into one value by walking up the
 * Transform parents. Without a group the result is opaque, interactable and blocking.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace platform {
namespace {

template <class Fn>
void ForEachGroup(const GameObject& o, Fn&& fn) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->enabled()) fn(*g);
}

}  // namespace

float GroupAlpha(const GameObject& o) {
  float a = 1;
  // Each alpha is clamped before multiplying, so a group at 2 cannot brighten another at 0.5.
  ForEachGroup(o, [&](const CanvasGroup& g) { a *= math::Clamp01(g.alpha); });
  return a;
}

bool GroupInteractable(const GameObject& o) {
  bool on = true;
  ForEachGroup(o, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool GroupBlocksRaycasts(const GameObject& o) {
  bool on = true;
  ForEachGroup(o, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace platform
