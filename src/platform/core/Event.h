#pragma once
// Multicast events with zero or one argument. Listeners may be added or removed
// at any time, also from inside a listener while the event is being raised:
// a listener removed during a raise is not called afterwards, one added during
// a raise is called from the next raise on. Raising with no listener does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Identifies one added listener; pass it back to Remove.
using ListenerId = std::uint64_t;

template <class... Args>
class Event {
  static_assert(sizeof...(Args) <= 1, "events carry zero or one argument");

 public:
  using Listener = std::function<void(Args...)>;

  ListenerId Add(Listener fn) {
    auto entry = std::make_shared<Entry>(Entry{++nextId_, std::move(fn), true});
    entries_.push_back(entry);
    return entry->id;
  }

  // Removes a listener; unknown ids are ignored.
  void Remove(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->alive = false;
        entries_.erase(it);
        return;
      }
    }
  }

  void Clear() {
    for (auto& e : entries_) e->alive = false;
    entries_.clear();
  }

  void Raise(Args... args) const {
    if (entries_.empty()) return;
    auto snapshot = entries_;  // listeners may change the list while we call
    for (auto& e : snapshot) {
      if (e->alive) e->fn(args...);
    }
  }
  void operator()(Args... args) const { Raise(args...); }

  std::size_t ListenerCount() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool alive;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId nextId_ = 0;
};

}  // namespace platform
