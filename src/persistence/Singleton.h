#pragma once
// Base of a scene component with one instance per client, reached through
// Ins(): the cached instance while it lives, else the first one found in the
// scene, else a new object named after the type carrying a new T.
// The base creation step (Awake) registers the first instance and keeps it
// across scene changes; later instances destroy their own object.
#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/PrefStore.h"

namespace Morvet {

// The per-client cache behind Singleton<T>::Ins.
template <class T>
struct SingletonInstance {
  platform::Ref<T> instance;
};

template <class T>
class Singleton : public platform::Component {
 public:
  static T* Ins(platform::Context& ctx) {
    auto& cache = ctx.Get<SingletonInstance<T>>();
    if (T* live = cache.instance.Get()) return live;
    T* found = ctx.world().template FindObjectOfType<T>();
    if (!found) {
      platform::GameObject* object = ctx.world().CreateObject();
      found = object->template AddComponent<T>();
      object->name = found->TypeName();
    }
    cache.instance.Reset(found);
    return found;
  }
  // Of the client whose frame is running.
  static T* Ins() {
    platform::Context* ctx = platform::Context::Current();
    return ctx ? Ins(*ctx) : nullptr;
  }

  void Awake() override {
    auto& cache = context().template Get<SingletonInstance<T>>();
    T* self = static_cast<T*>(this);
    // Ins may have cached this instance already (its waking waited for a
    // scene under construction): it is kept all the same.
    if (!cache.instance || cache.instance.Get() == self) {
      cache.instance.Reset(self);
      world().DontDestroyOnLoad(&gameObject());
    } else {
      world().Destroy(&gameObject());
    }
  }

  void OnEnable() override {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    // The protected accessor always enciphers; this is its first flush.
    platform::ProtectedPrefsOf(context());
    context().template Get<platform::PrefStore>().Save();
  }

  // Called when the application is paused or resumed.
  virtual void OnApplicationPause(bool /*paused*/) {
    platform::log::Info("On Application Pause");
    context().template Get<platform::PrefStore>().Save();
  }

 private:
  bool enabledOnce_ = false;
};

}  // namespace Morvet
