#pragma once
// Typed reading of remote-call arguments and creation data. A call whose
// arguments have the wrong count or types is logged and must be ignored.
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "net/Value.h"
#include "platform/core/Log.h"

namespace Morvet {

// Empty when `args` holds exactly the types T... in order; otherwise what
// arrived instead.
template <class... T>
std::string ArgsMismatch(const net::Values& args) {
  if (args.size() != sizeof...(T))
    return platform::log::Concat("expected ", sizeof...(T), " arguments, got ", args.size());
  bool ok = true;
  std::size_t i = 0;
  ((ok = ok && std::holds_alternative<T>(args[i++])), ...);
  return ok ? std::string() : std::string("arguments of the wrong type");
}

// Fills `out...` from `args` when the count and every type match exactly;
// otherwise logs what arrived and returns false.
template <class... T>
bool ReadArgs(const net::Values& args, std::string_view what, T&... out) {
  if (const std::string why = ArgsMismatch<T...>(args); !why.empty()) {
    platform::log::Warn(what, ": ", why, "; ignored");
    return false;
  }
  std::size_t i = 0;
  ((out = std::get<T>(args[i++])), ...);
  return true;
}

inline platform::Vec2 ToVec2(const net::Vec2& v) { return {v.x, v.y}; }
inline platform::Vec3 ToVec3(const net::Vec3& v) { return {v.x, v.y, v.z}; }
inline net::Vec2 ToNet(platform::Vec2 v) { return {v.x, v.y}; }
inline net::Vec3 ToNet(platform::Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace Morvet
