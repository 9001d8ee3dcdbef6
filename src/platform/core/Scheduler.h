#pragma once
// Runs the delayed calls and routines of one client's components, and delayed
// destruction. Everything is keyed by its owner and ends with it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class Component;
struct Time;

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Delayed calls. repeatRate <= 0 calls once.
  void Invoke(Component& owner, std::string name, float delay, float repeatRate, std::function<void()> op);
  void CancelInvoke(const Component& owner, std::string_view name);      // empty name: all of owner
  bool IsInvoking(const Component& owner, std::string_view name) const;  // empty name: any

  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineId id);
  // Stops every routine of `owner`.
  void StopRoutines(const Component& owner);
  std::size_t RoutineCount() const;

  // Destroys `target` once `delay` game seconds have passed.
  void DestroyLater(Object& target, float delay, std::function<void(Object&)> destroy);

  // Called by the frame loop after Update.
  void RunDue();
  // Drops everything of `owner` (when it is destroyed).
  void Forget(const Component& owner);

 private:
  struct Invocation {
    std::uint64_t id;
    Ref<Component> owner;
    const Component* ownerKey;
    std::string name;
    double due;
    float repeat;
    std::function<void()> op;
    bool cancelled = false;
  };
  struct Slot {
    RoutineId id;
    Ref<Component> owner;
    const Component* ownerKey;
    Routine::Handle handle;
    double resumeAt = 0;       // game or real seconds, by wait kind
    RoutineId waitingFor = 0;  // child routine that must end first
    RoutineId parent = 0;
    bool stopped = false;
    bool done = false;
  };
  struct Doom {
    std::weak_ptr<Object> target;
    double due;
    std::function<void(Object&)> destroy;
  };

  void Resume(std::size_t index);
  bool Ready(const Slot& s) const;
  Slot* FindSlot(RoutineId id);
  void Arm(Slot& s);
  void Collect();

  const Time& time_;
  std::vector<Invocation> invocations_;
  std::vector<Slot> slots_;
  std::vector<Doom> dooms_;
  std::uint64_t nextId_ = 0;
  RoutineId running_ = 0;
  bool runningDue_ = false;
};

}  // namespace platform
