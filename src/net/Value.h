#pragma once
// Typed values shared through the room service: property values, remote-call
// arguments and creation data. Every type keeps its identity on the wire, so an
// int written arrives as an int and a float[] as a float[].
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace net {

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

// The order of the alternatives is part of the wire format (it is the type tag).
using Value = std::variant<std::monostate,  // null: in a property write, removes the key
                           bool, std::int32_t, float, double, std::string, Vec2, Vec3, std::vector<std::int32_t>,
                           std::vector<float>, std::vector<std::string>, std::vector<Vec2>, std::vector<Vec3>>;

using Properties = std::map<std::string, Value>;
using Values = std::vector<Value>;

// Human-readable type name of the value held ("int", "float[]", ...).
const char* TypeName(const Value& v);
// Short rendering for logs: "3", "\"abc\"", "[1,2]", "(1,2,3)".
std::string ToString(const Value& v);

// Typed reads that tolerate absence and other types: `fallback` is returned
// when the key is missing or holds another type.
template <class T>
const T* Get(const Properties& p, const std::string& key) {
  auto it = p.find(key);
  return it == p.end() ? nullptr : std::get_if<T>(&it->second);
}
template <class T>
T GetOr(const Properties& p, const std::string& key, T fallback) {
  const T* v = Get<T>(p, key);
  return v ? *v : fallback;
}
inline bool Has(const Properties& p, const std::string& key) { return p.count(key) != 0; }

}  // namespace net
