#pragma once
// A behaviour attached to a game object. The world calls its hooks:
//   Awake      once, when the object is first active (after the whole blueprint
//              or scene it belongs to is built)
//   OnEnable   each time it becomes enabled and active
//   Start      once, before its first Update / FixedUpdate
//   Update, FixedUpdate (50 Hz physics step), LateUpdate
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when it is swept after Destroy (only if it was awoken)
//   OnTriggerEnter/Stay/Exit, OnCollisionEnter: physics contacts
// Delayed calls (Invoke) and routines belong to the component and end with it.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class Collider;
struct Collision;
class Context;
class GameObject;
class Transform;
struct Time;
class World;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Context& context() const;
  World& world() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  // Class name without namespaces ("GameManager"), for logs.
  std::string TypeName() const;

  // Lifecycle hooks (see top of file).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Delayed calls of this component's operation `name`, in game seconds.
  // They survive disabling; they end when the component is destroyed.
  void Invoke(std::string name, float delay, std::function<void()> op);
  void InvokeRepeating(std::string name, float delay, float repeatRate, std::function<void()> op);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // Step-by-step routines: runs until its first wait at once. Routines stop
  // when the object is deactivated or the component destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class World;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable delivered, OnDisable not yet
};

}  // namespace platform

#include "platform/core/GameObject.h"

namespace platform {
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
}  // namespace platform
