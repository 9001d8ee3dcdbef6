#pragma once
// Small text helpers shared by the readers of settings, tables and data.
#include <string_view>

namespace platform {

// `s` without leading and trailing white space (space, tab, CR, LF, FF, VT).
constexpr std::string_view Trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace platform
