#pragma once
// Step-by-step routines as C++20 coroutines. A routine is a function returning
// `Routine` that waits with co_await:
//   co_await WaitForSeconds{1.5f};          // game seconds (scaled time)
//   co_await WaitForSecondsRealtime{2.0f};  // real seconds
//   co_await NextFrame{};                   // the next frame
//   co_await WaitUntil{[&] { return ready; }};
//   co_await OtherRoutine();                // runs it to its end first
// Start one with Component::StartRoutine; it belongs to that component.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

using RoutineId = std::uint64_t;

class Routine;

// What a suspended routine waits for; read by the scheduler.
struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Until, Child };
  Kind kind = Kind::NextFrame;
  double seconds = 0;
  std::function<bool()> until;
  std::coroutine_handle<> child;  // Kind::Child: a routine to run first
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Hands the coroutine over (to the scheduler).
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine inside another runs it to its end first.
  bool await_ready() const noexcept { return !h_; }
  void await_suspend(Handle parent) noexcept {
    parent.promise().wait = RoutineWait{RoutineWait::Kind::Child, 0, {}, Release()};
  }
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::NextFrame, 0, {}, {}}; }
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::GameSeconds, seconds, {}, {}};
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::RealSeconds, seconds, {}, {}};
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) { h.promise().wait = {RoutineWait::Kind::Until, 0, std::move(condition), {}}; }
  void await_resume() const noexcept {}
};

}  // namespace platform
