#include "sim/data/Helper.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/core/Log.h"

namespace Morvet {

float Helper::GetDistance(platform::Vec3 a, platform::Vec3 b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string Helper::ClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

std::string Helper::FormatError(std::string_view className, std::string_view message) {
  std::string out = "<color=magenta>(";
  out.append(className).append(")</color> <color=red>").append(message).append("</color>");
  return out;
}

void Helper::LogErrorFrom(std::string_view className, std::string_view message) {
  platform::log::Error(FormatError(className, message));
}

}  // namespace Morvet
