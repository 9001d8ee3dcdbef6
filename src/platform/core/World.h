#pragma once
// All game objects of one client, and the frame phases that drive their
// components. Destruction is deferred to a safe point at the end of the frame;
// a destroyed object tests as absent through every Ref at once.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace platform {

class Context;

// Builds an object tree and returns its root. Registered by name so the game
// and the room service can create copies ("blueprints").
using Blueprint = std::function<GameObject*(World&)>;
// Adds to a freshly built copy of a named blueprint, before any of its
// components wake: how the presentation dresses the simulation's objects
// (sprites, sounds, effects) without the simulation knowing of it.
using Dresser = std::function<void(GameObject& root)>;

class World {
 public:
  explicit World(Context& context);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Context& context() const { return context_; }

  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Copies a blueprint. Its components wake only once the whole tree is built
  // and placed, so Awake can find siblings and children.
  GameObject* Instantiate(const Blueprint& blueprint, Vec3 position = {}, float rotation = 0,
                          Transform* parent = nullptr);
  // By registered name; an unknown name is logged and gives nullptr.
  GameObject* Instantiate(std::string_view blueprintName, Vec3 position = {}, float rotation = 0,
                          Transform* parent = nullptr);
  void RegisterBlueprint(std::string name, Blueprint blueprint);
  bool HasBlueprint(std::string_view name) const;
  // Runs `dresser` on every copy of the blueprint `name` made by name from
  // now on, after the blueprint itself and the dressers added before it.
  void AddDresser(std::string name, Dresser dresser);

  // Destroys an object (with its children) or a component, now or after
  // `delay` game seconds. Safe at any time, also inside callbacks.
  void Destroy(Object* target, float delay = 0);
  // Keeps the object's whole tree across scene changes.
  void DontDestroyOnLoad(GameObject* object);

  // Lookups over active objects (includeInactive widens them).
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
  }
  std::size_t ObjectCount() const;

  // While a construction scope is open, new components wait to be woken until
  // the outermost scope closes (blueprints, scene builders).
  class ConstructionScope {
   public:
    explicit ConstructionScope(World& w) : w_(w) { ++w_.constructionDepth_; }
    ~ConstructionScope() { w_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    World& w_;
  };

  // Frame phases, called by the context's frame loop.
  void RunStarts();
  void RunUpdate();
  void RunFixedUpdate();
  void RunLateUpdate();
  // Sweeps destroyed objects and components (the safe point).
  void Sweep();
  // Destroys every object that is not kept across scene changes.
  void DestroySceneObjects();
  // Destroys everything now (context shutdown).
  void Clear();

  // Called by GameObject / Component.
  void OnAttached(Component& c);
  void OnActiveChanged(GameObject& o, bool wasActive);
  void OnEnabledChanged(Component& c);

 private:
  friend class GameObject;
  void EndConstruction();
  void Wake(Component& c);
  void Refresh(Component& c);
  void MarkDestroyed(GameObject& o);
  void SweepObject(GameObject& o);
  void SweepComponent(Component& c);
  template <class Fn>
  void ForEachLive(Fn&& fn);

  Context& context_;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Ref<Component>> pendingWake_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<std::weak_ptr<Object>> pendingSweep_;
  std::map<std::string, Blueprint, std::less<>> blueprints_;
  std::map<std::string, std::vector<Dresser>, std::less<>> dressers_;
  int constructionDepth_ = 0;
};

}  // namespace platform
