#include "platform/ui/UIEventSystem.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {
namespace {

using Wants = bool (*)(const PointerHandler&);
bool Any(const PointerHandler&) { return true; }
bool Drags(const PointerHandler& h) { return h.WantsDrag(); }
bool Scrolls(const PointerHandler& h) { return h.WantsScroll(); }

// Enabled pointer handlers on one object, kept alive while they are called.
std::vector<std::shared_ptr<Component>> HandlersOn(const GameObject& o, Wants wants) {
  // The matches are gathered before any is called, so a handler that adds or removes components
  // does not disturb the loop making the calls.
  std::vector<std::shared_ptr<Component>> out;
  for (auto& c : o.components()) {
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && wants(*h)) out.push_back(c);
  }
  return out;
}

// The hit object itself or its nearest parent with a fitting handler.
GameObject* HandlerObject(GameObject* hit, Wants wants = Any) {
  // The search starts at the hit object and climbs, so a press on a label inside a button reaches
  // the button. A null hit gives a null result.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (!HandlersOn(t->gameObject(), wants).empty()) return &t->gameObject();
  return nullptr;
}

void Deliver(GameObject* target, const std::function<void(PointerHandler&)>& fn, Wants wants = Any) {
  if (!target || target->IsDestroyed()) return;
  // The state is checked again before each call because an earlier handler in the list may have
  // destroyed or disabled a later one.
  for (auto& c : HandlersOn(*target, wants))
    if (!c->IsDestroyed() && c->isActiveAndEnabled()) fn(*dynamic_cast<PointerHandler*>(c.get()));
}

bool InsideMasks(const GameObject& o, Vec2 screen) {
  // Starts at the parent, so a mask does not clip a graphic on its own object. The point must lie
  // inside each enabled mask above that has a rectangle.
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) {
    auto* mask = t->gameObject().GetComponent<RectMask>();
    if (!mask || !mask->isActiveAndEnabled()) continue;
    auto* rt = t->gameObject().GetComponent<RectTransform>();
    if (rt && !rt->ContainsScreenPoint(screen)) return false;
  }
  return true;
}

}  // namespace

UIEventSystem::UIEventSystem(Context& ctx) : ctx_(ctx), input_(ctx.Get<Input>()) {
  // Input was made (and registered) first, so it samples before we read it.
  ctx_.AddSubsystem(this);
}

UIEventSystem::~UIEventSystem() { ctx_.RemoveSubsystem(this); }

std::vector<GameObject*> UIEventSystem::RaycastAll(Vec2 screen) const {
  std::vector<Canvas*> canvases = ctx_.world().FindObjectsOfType<Canvas>();
  // A stable sort keeps canvases with equal sortingOrder in the order they were found, so their
  // stacking does not vary with the sort.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<GameObject*> hits;  // bottom first
  for (Canvas* canvas : canvases) {
    if (!canvas->isActiveAndEnabled()) continue;
    for (Graphic* g : canvas->gameObject().GetComponentsInChildren<Graphic>()) {
      if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
      if (g->gameObject().GetComponentInParent<Canvas>() != canvas) continue;  // a nested canvas sorts itself
      RectTransform* rt = g->rectTransform();
      if (!rt || !rt->ContainsScreenPoint(screen) || !InsideMasks(g->gameObject(), screen)) continue;
      if (!GroupBlocksRaycasts(g->gameObject())) continue;
      hits.push_back(&g->gameObject());
    }
  }
  std::reverse(hits.begin(), hits.end());
  // An object with two hit graphics is added twice; unique removes such repeats where they are
  // adjacent.
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  return hits;
}

GameObject* UIEventSystem::Raycast(Vec2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front();
}

bool UIEventSystem::IsPointerOverUI(int pointerId) const {
  auto it = positions_.find(pointerId);
  return it != positions_.end() && Raycast(it->second) != nullptr;
}

void UIEventSystem::SetSelected(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) return;
  // The new selection is stored before any callback runs. If OnDeselect selects something else,
  // the check below fails and OnSelect is skipped for this object.
  selected_.Reset(object);
  if (old)
    for (Selectable* s : old->GetComponents<Selectable>()) s->OnDeselect();
  if (object && selected_.Get() == object)
    for (Selectable* s : object->GetComponents<Selectable>()) s->OnSelect();
}

void UIEventSystem::BeginFrame() {
  if (!enabled) return;
  // Rebuilding the positions each frame drops fingers that have lifted, so IsPointerOverUI returns
  // false for them.
  positions_.clear();
  Vec2 mouse = input_.mousePosition();
  positions_[kMousePointerId] = mouse;
  if (input_.GetMouseButtonDown(MouseButton::Left)) Press(kMousePointerId, mouse, MouseButton::Left);
  else if (input_.GetMouseButton(MouseButton::Left)) Move(kMousePointerId, mouse);
  else if (input_.GetMouseButtonUp(MouseButton::Left)) Release(kMousePointerId, mouse);
  if (input_.mouseScroll() != 0) Scroll(mouse, input_.mouseScroll());

  for (const Touch& t : input_.touches()) {
    if (t.phase != TouchPhase::Ended) positions_[t.fingerId] = t.position;
    switch (t.phase) {
      case TouchPhase::Began: Press(t.fingerId, t.position, MouseButton::Left); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: Move(t.fingerId, t.position); break;
      case TouchPhase::Ended: Release(t.fingerId, t.position); break;
    }
  }
  // Typing comes last, so text goes to whatever this frame's presses left selected.
  Type();
}

GameObject* UIEventSystem::PressTarget(int id, Vec2 pos) const {
  GameObject* hit = Raycast(pos);
  if (id == kMousePointerId || minimumTouchTarget <= 0 || !hit) return hit;
  if (GameObject* handler = HandlerObject(hit); handler && handler->GetComponent<Selectable>()) return hit;
  GameObject* nearest = nullptr;
  float nearestDistance = 0;
  for (Selectable* s : hit->GetComponentsInChildren<Selectable>()) {
    if (!s->isActiveAndEnabled() || !s->IsInteractable()) continue;
    const RectTransform* rt = s->GetComponent<RectTransform>();
    if (!rt) continue;
    Rect r = rt->ScreenRect();
    for (int axis = 0; axis < 2; ++axis) {
      float& lo = axis == 0 ? r.min.x : r.min.y;
      float& size = axis == 0 ? r.size.x : r.size.y;
      if (size < minimumTouchTarget) {
        lo -= (minimumTouchTarget - size) / 2;
        size = minimumTouchTarget;
      }
    }
    if (!r.Contains(pos) || !InsideMasks(s->gameObject(), pos) || !GroupBlocksRaycasts(s->gameObject())) continue;
    const Vec2 d = r.center() - pos;
    const float distance = d.x * d.x + d.y * d.y;
    if (!nearest || distance < nearestDistance) {
      nearest = &s->gameObject();
      nearestDistance = distance;
    }
  }
  return nearest ? nearest : hit;
}

void UIEventSystem::Press(int id, Vec2 pos, MouseButton button) {
  if (pointers_.count(id)) Release(id, pos);  // a press without its release
  GameObject* hit = PressTarget(id, pos);
  GameObject* target = HandlerObject(hit);
  Pointer& p = pointers_[id];
  p = Pointer{Ref<GameObject>(target), Ref<GameObject>(HandlerObject(hit, Drags)), pos, pos, button, true, false};
  bool selectable = target && target->GetComponent<Selectable>();
  SetSelected(selectable ? target : nullptr);
  PointerEventData e{id, pos, {}, pos, button, target, 0};
  Deliver(target, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UIEventSystem::Move(int id, Vec2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || pos == it->second.lastPosition) return;
  Pointer& p = it->second;
  PointerEventData e{id, pos, pos - p.lastPosition, p.pressPosition, p.button, p.pressTarget.Get(), 0};
  p.lastPosition = pos;
  GameObject* target = p.dragTarget.Get();
  if (!target) return;
  // Any movement starts the drag; there is no minimum distance. The first move delivers
  // OnBeginDrag and then OnDrag with the same delta, so none of the motion is lost.
  if (!p.dragging) {
    p.dragging = true;
    if (GameObject* pressed = p.pressTarget.Get(); pressed && pressed != target) {
      // Clearing the press target here is what stops Release from sending a second OnPointerUp or
      // a click.
      p.pressTarget.Reset();
      Deliver(pressed, [&](PointerHandler& h) { h.OnPointerUp(e); });
    }
    Deliver(
        target, [&](PointerHandler& h) { h.OnBeginDrag(e); }, Drags);
  }
  Deliver(
      p.dragTarget.Get(), [&](PointerHandler& h) { h.OnDrag(e); }, Drags);
}

void UIEventSystem::Release(int id, Vec2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  pointers_.erase(it);
  PointerEventData e{id, pos, pos - p.lastPosition, p.pressPosition, p.button, p.pressTarget.Get(), 0};
  if (GameObject* target = p.pressTarget.Get()) Deliver(target, [&](PointerHandler& h) { h.OnPointerUp(e); });
  if (p.dragging)
    Deliver(
        p.dragTarget.Get(), [&](PointerHandler& h) { h.OnEndDrag(e); }, Drags);
  if (p.pressTarget && HandlerObject(PressTarget(id, pos)) == p.pressTarget.Get())
    Deliver(p.pressTarget.Get(), [&](PointerHandler& h) { h.OnPointerClick(e); });
}

void UIEventSystem::Scroll(Vec2 pos, float steps) {
  PointerEventData e{kMousePointerId, pos, {}, pos, MouseButton::Middle, nullptr, steps};
  // The wheel looks for its own handler from the hit upwards, independently of any press or drag
  // in progress.
  Deliver(
      HandlerObject(Raycast(pos), Scrolls), [&](PointerHandler& h) { h.OnScroll(e); }, Scrolls);
}

void UIEventSystem::Type() {
  GameObject* sel = selected_.Get();
  if (!sel) return;
  auto* field = sel->GetComponent<InputField>();
  if (!field || !field->isFocused()) return;
  // A source that sends editing keys in the typed text sends every
  // Backspace there; the key going down counts only for one that does not.
  const std::string& typed = input_.inputString();
  const bool backspace = input_.GetKeyDown(Key::Backspace) && typed.find(TextKeys::kBackspace) == std::string::npos;
  // Return and keypad Enter are merged into one flag, so the field cannot tell them apart.
  field->ReceiveTyping(typed, backspace, input_.GetKeyDown(Key::Return) || input_.GetKeyDown(Key::KeypadEnter),
                       input_.GetKeyDown(Key::Escape));
}

}  // namespace platform
