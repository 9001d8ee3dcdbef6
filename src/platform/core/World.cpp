#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace platform {

World::World(Context& context) : context_(context) {}

World::~World() { Clear(); }

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

GameObject* World::Instantiate(const Blueprint& blueprint, Vec3 position, float rotation, Transform* parent) {
  if (!blueprint) {
    log::Error("World: cannot instantiate an empty blueprint");
    return nullptr;
  }
  // Holds back Awake until this function returns, so the hooks see the final parent, position and
  // rotation.
  ConstructionScope scope(*this);
  GameObject* root = blueprint(*this);
  if (!root) return nullptr;
  if (parent) root->transform().SetParent(parent, false);
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  return root;
}

GameObject* World::Instantiate(std::string_view blueprintName, Vec3 position, float rotation, Transform* parent) {
  auto it = blueprints_.find(blueprintName);
  if (it == blueprints_.end()) {
    log::Error("World: no blueprint named \"", blueprintName, "\"");
    return nullptr;
  }
  Blueprint copy = it->second;  // the builder may register more blueprints
  ConstructionScope scope(*this);
  GameObject* root = Instantiate(copy, position, rotation, parent);
  if (!root) return nullptr;
  if (auto d = dressers_.find(blueprintName); d != dressers_.end()) {
    const std::vector<Dresser> dressers = d->second;  // a dresser may add more
    for (const Dresser& dress : dressers) dress(*root);
  }
  return root;
}

void World::RegisterBlueprint(std::string name, Blueprint blueprint) {
  blueprints_[std::move(name)] = std::move(blueprint);
}

bool World::HasBlueprint(std::string_view name) const { return blueprints_.find(name) != blueprints_.end(); }

void World::AddDresser(std::string name, Dresser dresser) { dressers_[std::move(name)].push_back(std::move(dresser)); }

void World::Destroy(Object* target, float delay) {
  if (!target || target->IsDestroyed()) return;
  if (delay > 0) {
    // When the delay is over this comes back with delay 0 and takes the immediate path below.
    context_.scheduler().DestroyLater(*target, delay, [this](Object& o) { Destroy(&o); });
    return;
  }
  if (auto* obj = dynamic_cast<GameObject*>(target)) {
    MarkDestroyed(*obj);
  } else {
    target->destroyed_ = true;
  }
  // A weak reference, since the target may already be released when Sweep reaches it.
  pendingSweep_.push_back(target->weak_from_this());
}

// Flags the whole subtree at once, so children and components count as destroyed before any hook
// has run.
void World::MarkDestroyed(GameObject& o) {
  o.destroyed_ = true;
  for (auto& c : o.components_) c->destroyed_ = true;
  for (Transform* child : o.transform().children()) MarkDestroyed(child->gameObject());
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Only the root carries the flag, because DestroySceneObjects tests roots alone.
  object->transform().root()->gameObject().persistent_ = true;
}

// Objects stay in creation order, so the oldest active match wins when names repeat.
GameObject* World::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->IsDestroyed() && o->activeInHierarchy() && o->name == name) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
  return out;
}

std::size_t World::ObjectCount() const {
  return static_cast<std::size_t>(
      std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->IsDestroyed(); }));
}

// ---- lifecycle -------------------------------------------------------------

void World::OnAttached(Component& c) {
  if (constructionDepth_ > 0) {
    pendingWake_.emplace_back(&c);
  } else {
    Wake(c);
  }
}

void World::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  // Wake in creation order; waking may build more (nested blueprints).
  for (std::size_t i = 0; i < pendingWake_.size(); ++i) {
    if (Component* c = pendingWake_[i].Get()) Wake(*c);
  }
  pendingWake_.clear();
}

void World::Wake(Component& c) {
  // A component on an inactive object is left unwoken; OnActiveChanged wakes it later. A disabled
  // one on an active object still gets Awake, but no OnEnable.
  if (c.awoken_ || c.IsDestroyed() || !c.gameObject().activeInHierarchy()) return;
  c.awoken_ = true;
  c.Awake();
  Refresh(c);
}

void World::Refresh(Component& c) {
  if (!c.awoken_) return;
  // Brings live_ in line with the wanted state. The flag is set before each hook, so a hook that
  // toggles the component again sees the new state and does not repeat itself.
  bool should = c.enabled_ && !c.IsDestroyed() && c.gameObject().activeInHierarchy();
  if (should && !c.live_) {
    c.live_ = true;
    c.OnEnable();
    // Turning off and on before the first Start can queue a component twice; RunStarts checks
    // started_ for that.
    if (!c.started_) pendingStart_.emplace_back(&c);
  } else if (!should && c.live_) {
    c.live_ = false;
    c.OnDisable();
  }
}

void World::OnActiveChanged(GameObject& o, bool wasActive) {
  bool nowActive = o.activeInHierarchy();
  if (nowActive == wasActive) return;
  // Snapshot the subtree: hooks may change it.
  std::vector<Ref<Component>> comps;
  std::vector<GameObject*> stack{&o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    for (auto& c : g->components_) comps.emplace_back(c.get());
    // A child switched off by itself was inactive before and stays so, hence its branch is
    // skipped.
    for (Transform* child : g->transform().children())
      if (child->gameObject().activeSelf()) stack.push_back(&child->gameObject());
  }
  for (auto& ref : comps) {
    Component* c = ref.Get();
    if (!c) continue;
    if (nowActive) {
      if (!c->awoken_) {
        if (constructionDepth_ == 0) Wake(*c);
      } else {
        Refresh(*c);
      }
    } else {
      Refresh(*c);
      // Going inactive ends the routines; merely disabling a component passes through
      // OnEnabledChanged and leaves them running.
      context_.scheduler().StopRoutines(*c);
    }
  }
}

void World::OnEnabledChanged(Component& c) {
  if (!c.awoken_) {
    if (constructionDepth_ == 0) Wake(c);
    return;
  }
  Refresh(c);
}

template <class Fn>
void World::ForEachLive(Fn&& fn) {
  std::size_t objectCount = objects_.size();
  for (std::size_t i = 0; i < objectCount; ++i) {
    GameObject* o = objects_[i].get();
    // A switched-off object (a pooled one, mostly) has no live component:
    // skipping it spares touching each of its components every pass.
    if (o->IsDestroyed() || !o->activeSelf()) continue;
    std::size_t compCount = o->components_.size();
    for (std::size_t j = 0; j < compCount; ++j) {
      Component* c = o->components_[j].get();
      if (c->live_ && !c->IsDestroyed()) fn(*c);
    }
  }
}

void World::RunStarts() {
  // The size is read again each time, so components enabled by a Start get theirs in the same
  // call. One that is not live now is dropped and queued again when next enabled.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].Get();
    if (c && c->live_ && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }
  pendingStart_.clear();
}

void World::RunUpdate() {
  ForEachLive([](Component& c) {
    if (c.started_) c.Update();
  });
}

void World::RunFixedUpdate() {
  ForEachLive([](Component& c) {
    if (c.started_) c.FixedUpdate();
  });
}

void World::RunLateUpdate() {
  ForEachLive([](Component& c) {
    if (c.started_) c.LateUpdate();
  });
}

// ---- destruction -------------------------------------------------------------

void World::SweepComponent(Component& c) {
  if (c.live_) {
    c.live_ = false;
    c.OnDisable();
  }
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
  }
  context_.scheduler().Forget(c);
}

void World::SweepObject(GameObject& o) {
  // Children go before their parent. The list is copied because a hook may re-parent or add
  // children.
  for (Transform* child : std::vector<Transform*>(o.transform().children())) SweepObject(child->gameObject());
  for (std::size_t j = 0; j < o.components_.size(); ++j) SweepComponent(*o.components_[j]);
}

void World::Sweep() {
  // Closing hooks may destroy more, which lands in the emptied list for the next round. The cap
  // stops a chain in which each OnDestroy destroys something new from looping forever.
  for (int round = 0; round < 64 && !pendingSweep_.empty(); ++round) {
    auto batch = std::move(pendingSweep_);
    pendingSweep_.clear();
    for (auto& weak : batch) {
      // The lock also keeps a component alive while it is erased from its owner's list.
      auto target = weak.lock();
      if (!target) continue;
      if (auto* obj = dynamic_cast<GameObject*>(target.get())) {
        SweepObject(*obj);
      } else if (auto* comp = dynamic_cast<Component*>(target.get())) {
        SweepComponent(*comp);
        auto& list = comp->gameObject().components_;
        std::erase_if(list, [comp](auto& p) { return p.get() == comp; });
      }
    }
  }
  // Detach destroyed objects from live parents, then release them.
  bool any = false;
  for (auto& o : objects_) {
    if (!o->IsDestroyed()) continue;
    any = true;
    Transform* parent = o->transform().parent();
    // A destroyed parent is released in the same pass, so only a surviving one needs its child
    // list corrected.
    if (parent && !parent->gameObject().IsDestroyed()) {
      auto& siblings = parent->children_;
      std::erase(siblings, &o->transform());
      o->transform().parent_ = nullptr;
    }
  }
  if (any) std::erase_if(objects_, [](auto& o) { return o->IsDestroyed(); });
}

void World::DestroySceneObjects() {
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->transform().parent() && !o->persistent_) roots.push_back(o.get());
  for (GameObject* r : roots) Destroy(r);
  Sweep();
}

// Unlike DestroySceneObjects, this ignores persistent_. Roots suffice, since marking reaches their
// children.
void World::Clear() {
  for (auto& o : objects_)
    if (!o->transform().parent()) Destroy(o.get());
  Sweep();
  objects_.clear();
}

}  // namespace platform
