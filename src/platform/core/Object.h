#pragma once
// Base of everything that lives in a client's world (game objects and
// components), and `Ref<T>`, the handle other components keep to them.
// A Ref tests as absent as soon as its target is destroyed: it never dangles,
// and a destroyed target counts as absent everywhere.
#include <memory>
#include <string>

namespace platform {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // True from the moment Destroy takes effect (immediately for Destroy without
  // delay; the object is swept at the end of the frame).
  bool IsDestroyed() const { return destroyed_; }

 protected:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;

 private:
  friend class World;
  friend class GameObject;
  bool destroyed_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}             // NOLINT
  Ref(T* target) { Reset(target); }  // NOLINT: raw pointers of live objects convert freely

  void Reset(T* target = nullptr) {
    raw_ = target;
    weak_ = target ? std::weak_ptr<const Object>(static_cast<const Object*>(target)->weak_from_this())
                   : std::weak_ptr<const Object>{};
  }
  // The target, or nullptr once it is destroyed.
  T* Get() const {
    if (!raw_ || weak_.expired()) return nullptr;
    return static_cast<const Object*>(raw_)->IsDestroyed() ? nullptr : raw_;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  T* raw_ = nullptr;
  std::weak_ptr<const Object> weak_;
};

}  // namespace platform
