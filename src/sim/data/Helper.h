#pragma once
// General helpers the game code shares.
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/Math.h"

namespace Morvet {

class Helper {
 public:
  // Euclidean distance of two 3D points.
  static float GetDistance(platform::Vec3 pos1, platform::Vec3 pos2);

  // Logs a configuration error as
  // "<color=magenta>(Class)</color> <color=red>message</color>".
  template <class T>
  static void LogError(const T& from, std::string_view message) {
    LogErrorFrom(ClassName(typeid(from)), message);
  }
  static void LogErrorFrom(std::string_view className, std::string_view message);
  // The error line LogError writes.
  static std::string FormatError(std::string_view className, std::string_view message);
  // Class name without namespaces of a (dynamic) type.
  static std::string ClassName(const std::type_info& type);
};

}  // namespace Morvet
