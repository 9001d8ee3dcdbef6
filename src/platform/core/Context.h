#pragma once
// One client: its clock and time, random source, world of objects, scenes,
// scheduler, and the per-client services that the game treats as static or
// singletons. Several contexts can live in one process (tests run a server and
// several clients side by side); `Context::Current()` is the one whose frame is
// running on this thread.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace platform {

// Engine services that take part in the frame (input, physics, network
// polling, drawing). They register themselves with their context.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void BeginFrame() {}      // before Update: input, network callbacks
  virtual void FixedStep(float) {}  // after the components' FixedUpdate: physics
  virtual void EndFrame() {}        // after LateUpdate and the sweep: drawing, audio
};

struct ContextOptions {
  std::string name = "client";
  std::uint64_t seed = 1;
  std::shared_ptr<Clock> clock;  // default: the system clock
  int maxFixedStepsPerFrame = 8;
};

class Context {
 public:
  explicit Context(ContextOptions options = {});
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The context whose frame (or scope) is running on this thread, or nullptr.
  static Context* Current();

  const std::string& name() const { return name_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Clock& clock() const { return *clock_; }
  // The simulation's random source: what a seeded match draws from.
  Random& random() { return random_; }
  // The presentation's own source (effects, sound picks, shakes, menu
  // defaults), so what is shown never changes what the simulation draws.
  Random& presentationRandom() { return presentationRandom_; }
  World& world() { return world_; }
  SceneManager& scenes() { return scenes_; }
  Scheduler& scheduler() { return scheduler_; }

  // Per-client service of type T, created on first use (constructed with this
  // context if T takes one). Destroyed with the context, newest first.
  template <class T>
  T& Get() {
    if (T* found = Find<T>()) return *found;
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Context&>) {
      made = std::make_unique<T>(*this);
    } else {
      made = std::make_unique<T>();
    }
    T* raw = made.get();
    Put<T>(std::move(made));
    return *raw;
  }
  template <class T>
  T* Find() const {
    for (auto& s : services_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.ptr.get());
    return nullptr;
  }
  template <class T>
  T& Put(std::unique_ptr<T> service) {
    T* raw = service.get();
    Remove<T>();
    services_.push_back(
        Service{std::type_index(typeid(T)),
                std::unique_ptr<void, void (*)(void*)>(service.release(), [](void* p) { delete static_cast<T*>(p); })});
    return *raw;
  }
  template <class T>
  void Remove() {
    for (auto it = services_.begin(); it != services_.end(); ++it)
      if (it->type == std::type_index(typeid(T))) {
        services_.erase(it);
        return;
      }
  }

  void AddSubsystem(Subsystem* s);
  void RemoveSubsystem(Subsystem* s);

  // Runs one frame of `realSeconds` (clipped to time().maximumDeltaTime):
  // subsystems' BeginFrame, Start, Update, delayed calls and routines, fixed
  // steps (FixedUpdate + physics) as the accumulator allows, LateUpdate, the
  // sweep of destroyed objects, pending scene loads, subsystems' EndFrame.
  void Tick(float realSeconds);
  // Runs one frame measured on the clock since the previous one.
  void TickFromClock();

  void RequestQuit(int exitCode = 0) {
    quit_ = true;
    exitCode_ = exitCode;
  }
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }

 private:
  struct Service {
    std::type_index type;
    std::unique_ptr<void, void (*)(void*)> ptr;
  };

  std::string name_;
  std::shared_ptr<Clock> clock_;
  Time time_;
  Random random_;
  Random presentationRandom_;
  Scheduler scheduler_;
  World world_;
  SceneManager scenes_;
  std::vector<Service> services_;
  std::vector<Subsystem*> subsystems_;
  double fixedAccumulator_ = 0;
  double lastReal_ = -1;
  int maxFixedSteps_;
  bool quit_ = false;
  int exitCode_ = 0;
};

// Makes `ctx` the current context for a scope (also tags log lines).
class ContextScope {
 public:
  explicit ContextScope(Context& ctx);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* previous_;
  std::string previousTag_;
};

}  // namespace platform
