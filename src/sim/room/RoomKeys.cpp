#include "sim/room/RoomKeys.h"

#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include "platform/core/Log.h"

namespace Morvet {
namespace {

void ReportOnce(const std::string& key, const char* wanted, const net::Value* found) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::string>> reported;
  std::lock_guard lock(mutex);
  if (!reported.emplace(key, wanted).second) return;
  if (found) {
    platform::log::Warn("property \"", key, "\" holds a ", net::TypeName(*found), " where a ", wanted,
                        " is expected; reading it as empty");
  } else {
    platform::log::Warn("property \"", key, "\" is missing; reading it as an empty ", wanted);
  }
}

template <class T>
T Read(const net::Properties& p, const std::string& key, bool required, const char* wanted) {
  auto it = p.find(key);
  if (it == p.end()) {
    if (required) ReportOnce(key, wanted, nullptr);
    return T{};
  }
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  ReportOnce(key, wanted, &it->second);
  return T{};
}

}  // namespace

bool ReadBool(const net::Properties& p, const std::string& key, bool required) {
  return Read<bool>(p, key, required, "bool");
}
int ReadInt(const net::Properties& p, const std::string& key, bool required) {
  return Read<std::int32_t>(p, key, required, "int");
}
double ReadDouble(const net::Properties& p, const std::string& key, bool required) {
  return Read<double>(p, key, required, "double");
}
std::string ReadString(const net::Properties& p, const std::string& key, bool required) {
  return Read<std::string>(p, key, required, "string");
}
std::vector<std::string> ReadStrings(const net::Properties& p, const std::string& key, bool required) {
  return Read<std::vector<std::string>>(p, key, required, "string[]");
}
std::vector<int> ReadInts(const net::Properties& p, const std::string& key, bool required) {
  auto v = Read<std::vector<std::int32_t>>(p, key, required, "int[]");
  return std::vector<int>(v.begin(), v.end());
}
std::vector<float> ReadFloats(const net::Properties& p, const std::string& key, bool required) {
  return Read<std::vector<float>>(p, key, required, "float[]");
}
std::vector<net::Vec3> ReadVec3s(const net::Properties& p, const std::string& key, bool required) {
  return Read<std::vector<net::Vec3>>(p, key, required, "vector[]");
}

int RoundHalfEven(float v) {
  if (!std::isfinite(v)) return 0;
  double r = std::nearbyint(static_cast<double>(v));  // default rounding: to nearest, ties to even
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

}  // namespace Morvet
