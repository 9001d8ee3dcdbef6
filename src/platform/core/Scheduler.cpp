/*
 * Runs timed calls, coroutines and delayed destruction, all driven by RunDue. Cancelling or
 * stopping only marks an entry, and Collect removes the marked ones later, because the passes walk
 * their vectors by index. A coroutine runs until it suspends and leaves a RoutineWait in its
 * promise; Resume turns that into a resume time or a child slot, and Ready tests it on later
 * passes.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

void Routine::promise_type::unhandled_exception() {
  // A bare throw rethrows the exception being handled, so its type can be examined. As it goes no
  // further, the coroutine then counts as done and a waiting parent continues.
  try {
    throw;
  } catch (const std::exception& e) {
    log::Error("routine ended by exception: ", e.what());
  } catch (...) {
    log::Error("routine ended by unknown exception");
  }
}

Scheduler::~Scheduler() {
  // Coroutines suspend at their end instead of freeing themselves, so each handle still held is
  // destroyed here.
  for (auto& s : slots_)
    if (s.handle) s.handle.destroy();
}

void Scheduler::Invoke(Component& owner, std::string name, float delay, float repeatRate, std::function<void()> op) {
  // The Ref tells whether the owner still lives; the plain address is a key that matches even when
  // the Ref reads as null.
  invocations_.push_back(Invocation{++nextId_, Ref<Component>(&owner), &owner, std::move(name),
                                    time_.time + std::max(0.0f, delay), repeatRate, std::move(op)});
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view name) {
  for (auto& inv : invocations_)
    if (inv.ownerKey == &owner && (name.empty() || inv.name == name)) inv.cancelled = true;
  if (!runningDue_) Collect();
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view name) const {
  for (auto& inv : invocations_)
    if (!inv.cancelled && inv.ownerKey == &owner && (name.empty() || inv.name == name)) return true;
  return false;
}

RoutineId Scheduler::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return 0;
  Slot s{++nextId_, Ref<Component>(&owner), &owner, routine.Release()};
  RoutineId id = s.id;
  slots_.push_back(s);
  // Runs the routine up to its first wait before the caller gets the id.
  Resume(slots_.size() - 1);
  return id;
}

Scheduler::Slot* Scheduler::FindSlot(RoutineId id) {
  for (auto& s : slots_)
    if (s.id == id) return &s;
  return nullptr;
}

void Scheduler::StopRoutine(RoutineId id) {
  Slot* s = FindSlot(id);
  if (!s) return;
  s->stopped = true;
  // A parent waiting on it stops too, and so does its own child.
  if (s->waitingFor) StopRoutine(s->waitingFor);
  // Outside RunDue, StartRoutine may still be making a first run; collecting then could destroy a
  // coroutine that is on the call stack.
  if (!runningDue_ && running_ == 0) Collect();
}

void Scheduler::StopRoutines(const Component& owner) {
  for (auto& s : slots_)
    if (s.ownerKey == &owner) s.stopped = true;
  if (!runningDue_ && running_ == 0) Collect();
}

std::size_t Scheduler::RoutineCount() const {
  std::size_t n = 0;
  for (auto& s : slots_)
    if (!s.stopped && !s.done) ++n;
  return n;
}

void Scheduler::Forget(const Component& owner) {
  CancelInvoke(owner, {});
  StopRoutines(owner);
}

void Scheduler::DestroyLater(Object& target, float delay, std::function<void(Object&)> destroy) {
  dooms_.push_back(Doom{target.weak_from_this(), time_.time + std::max(0.0f, delay), std::move(destroy)});
}

void Scheduler::Arm(Slot& s) {
  // Each kind of seconds counts on its own clock: at game time 10, a wait of 1.5 game seconds
  // gives resumeAt 11.5.
  const RoutineWait& w = s.handle.promise().wait;
  switch (w.kind) {
    case RoutineWait::Kind::GameSeconds: s.resumeAt = time_.time + w.seconds; break;
    case RoutineWait::Kind::RealSeconds: s.resumeAt = time_.unscaledTime + w.seconds; break;
    default: s.resumeAt = 0; break;
  }
}

bool Scheduler::Ready(const Slot& s) const {
  if (s.waitingFor) return false;
  const RoutineWait& w = s.handle.promise().wait;
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::GameSeconds: return time_.time >= s.resumeAt;
    case RoutineWait::Kind::RealSeconds: return time_.unscaledTime >= s.resumeAt;
    case RoutineWait::Kind::Until: return !w.until || w.until();
    case RoutineWait::Kind::Child: return true;  // waitingFor is clear: the child ended
  }
  return true;
}

// Resumes slot `index` and handles what it waits for next. Indexes, not
// references: resuming may start routines and grow the vector.
void Scheduler::Resume(std::size_t index) {
  RoutineId id = slots_[index].id;
  // Restored after the call, since a routine may start another one that runs nested inside it.
  RoutineId previous = running_;
  running_ = id;
  Routine::Handle h = slots_[index].handle;
  h.resume();
  running_ = previous;
  Slot* s = FindSlot(id);
  if (h.done()) {
    s->done = true;
    if (Slot* parent = s->parent ? FindSlot(s->parent) : nullptr) parent->waitingFor = 0;
    return;
  }
  RoutineWait& w = h.promise().wait;
  if (w.kind == RoutineWait::Kind::Child && w.child) {
    // The child shares the parent's owner, so StopRoutines reaches both. Its handle arrives
    // without its promise type and is rebuilt from the address.
    Slot child{++nextId_, s->owner, s->ownerKey, Routine::Handle::from_address(w.child.address())};
    child.parent = id;
    w.child = {};
    s->waitingFor = child.id;
    // Read before push_back, which may reallocate slots_ and invalidate s.
    bool stopped = s->stopped;
    slots_.push_back(child);
    if (stopped) {
      // The parent was stopped during its own run, so the child never starts and its slot is kept
      // only for Collect to free the frame.
      slots_.back().stopped = true;
      return;
    }
    // The parent resumes on the first pass after the child has ended.
    Resume(slots_.size() - 1);
    return;
  }
  Arm(*s);
}

void Scheduler::RunDue() {
  runningDue_ = true;
  // Invocations: run every due one; those added meanwhile wait for a later pass.
  std::size_t count = invocations_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (invocations_[i].cancelled) continue;
    if (!invocations_[i].owner) {
      invocations_[i].cancelled = true;
      continue;
    }
    if (time_.time < invocations_[i].due) continue;
    auto op = invocations_[i].op;  // the call may add invocations
    if (invocations_[i].repeat > 0) {
      // Counting from the old due time avoids drift: due at 2.0 with repeat 0.5 and run at 2.1,
      // the next is 2.5, not 2.6. A late pass still makes one call.
      invocations_[i].due += invocations_[i].repeat;
    } else {
      // Marked before the call, so IsInvoking no longer counts this entry while its operation
      // runs.
      invocations_[i].cancelled = true;
    }
    if (op) op();
  }
  // Routines.
  count = slots_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Slot& s = slots_[i];
    if (s.stopped || s.done) continue;
    if (!s.owner) {
      s.stopped = true;
      continue;
    }
    if (Ready(s)) Resume(i);
  }
  // Delayed destruction.
  std::size_t n = dooms_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (time_.time < dooms_[i].due) continue;
    auto target = dooms_[i].target.lock();
    // Moved out because destroy may call DestroyLater and grow dooms_ during the call.
    auto destroy = std::move(dooms_[i].destroy);
    // An empty weak pointer counts as expired, so the erase after the loop drops this entry too.
    dooms_[i].target.reset();
    if (target && destroy) destroy(*target);
  }
  std::erase_if(dooms_, [](const Doom& d) { return d.target.expired(); });
  runningDue_ = false;
  Collect();
}

void Scheduler::Collect() {
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
  for (auto& s : slots_) {
    // The running coroutine is spared, as a frame may be destroyed only while suspended; a later
    // Collect takes it.
    if ((s.stopped || s.done) && s.handle && s.id != running_) {
      s.handle.destroy();
      s.handle = {};
    }
  }
  std::erase_if(slots_, [](const Slot& s) { return !s.handle; });
}

}  // namespace platform
