/*
 * Forwards a component's requests to the objects that own the state: the transform, world and
 * context come through the game object, and delayed calls and routines go to the context's
 * scheduler with this component as their owner. Most methods therefore need the component to be
 * attached; SetEnabled, isActiveAndEnabled and StartRoutine check for that themselves.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/Context.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Context& Component::context() const { return gameObject_->context(); }
World& Component::world() const { return gameObject_->world(); }
const Time& Component::time() const { return context().time(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before attachment only the flag changes, since there is no world to notify.
  if (gameObject_) world().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && !IsDestroyed() && gameObject_->activeInHierarchy();
}

std::string Component::TypeName() const {
  // typeid on the dereferenced object gives the dynamic type, so a derived class reports its own
  // name.
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string full = (status == 0 && demangled) ? demangled.get() : mangled;
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

void Component::Invoke(std::string name, float delay, std::function<void()> op) {
  context().scheduler().Invoke(*this, std::move(name), delay, 0, std::move(op));
}

void Component::InvokeRepeating(std::string name, float delay, float repeatRate, std::function<void()> op) {
  // Invoke passes an interval of 0 for a single call, so a rate of 0 or less is raised to 0.0001
  // to remain a repeating one.
  context().scheduler().Invoke(*this, std::move(name), delay, repeatRate > 0 ? repeatRate : 0.0001f, std::move(op));
}

void Component::CancelInvoke(std::string_view name) {
  // An empty name is what the overload without arguments passes to mean every call of this
  // component, so an empty name given here is ignored rather than cancelling them all.
  if (!name.empty()) context().scheduler().CancelInvoke(*this, name);
}
void Component::CancelInvoke() { context().scheduler().CancelInvoke(*this, {}); }
bool Component::IsInvoking(std::string_view name) const {
  return !name.empty() && context().scheduler().IsInvoking(*this, name);
}
bool Component::IsInvoking() const { return context().scheduler().IsInvoking(*this, {}); }

// Returns 0 when the routine was not started.
RoutineId Component::StartRoutine(Routine routine) {
  // A routine started on an inactive object would never be resumed.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroyed()) return 0;
  return context().scheduler().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { context().scheduler().StopRoutine(id); }
void Component::StopAllRoutines() { context().scheduler().StopRoutines(*this); }

}  // namespace platform
