/*
 * Resolves a slash-separated name path to one element on screen. The path is split into names, a
 * RectTransform whose own name equals the last one has its ancestors checked against the rest, and
 * elements that are hidden or not ready are dropped. What remains competes by canvas sorting
 * order, and the centre lookup asks the winner for its rectangle.
 */
#include "platform/ui/WidgetLookup.h"

#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {
namespace {

std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    std::size_t at = path.find('/');
    // Empty segments are skipped, so "/Settings//Close" gives the same two names as
    // "Settings/Close".
    if (at != 0) out.push_back(path.substr(0, at));
    path = at == std::string_view::npos ? std::string_view{} : path.substr(at + 1);
  }
  return out;
}

// Whether the names before the last one sit above `o`, in order from the top.
bool AncestorsMatch(const GameObject& o, const std::vector<std::string_view>& names) {
  // Needs at least one name, since the unsigned subtraction would wrap on an empty list. Other
  // objects may sit between the matched ancestors.
  std::size_t want = names.size() - 1;
  for (const Transform* t = o.transform().parent(); t && want > 0; t = t->parent())
    if (t->gameObject().name == names[want - 1]) --want;
  return want == 0;
}

}  // namespace

RectTransform* FindShownWidget(const World& world, std::string_view path, bool ready) {
  const std::vector<std::string_view> names = Split(path);
  if (names.empty()) return nullptr;
  RectTransform* best = nullptr;
  int bestOrder = 0;
  for (RectTransform* r : world.FindObjectsOfType<RectTransform>()) {
    const GameObject& o = r->gameObject();
    if (o.name != names.back() || !AncestorsMatch(o, names)) continue;
    const Rect rect = r->ScreenRect();
    if (rect.size.x <= 0 || rect.size.y <= 0 || GroupAlpha(o) <= 0.01f) continue;
    if (const Selectable* control = o.GetComponent<Selectable>(); ready && control && !control->IsInteractable())
      continue;
    const Canvas* canvas = r->canvas();
    const int order = canvas ? canvas->sortingOrder : 0;
    // On equal order the element visited later replaces the earlier one.
    if (!best || order >= bestOrder) {
      best = r;
      bestOrder = order;
    }
  }
  return best;
}

std::optional<Vec2> ShownWidgetCentre(const World& world, std::string_view path, bool ready) {
  if (RectTransform* r = FindShownWidget(world, path, ready)) return r->ScreenRect().center();
  return std::nullopt;
}

}  // namespace platform
