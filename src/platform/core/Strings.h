#pragma once
// Small text helpers shared by the readers of settings, tables and data.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `s` without leading and trailing white space (space, tab, CR, LF, FF, VT).
constexpr std::string_view Trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// "a, b,,c" -> {"a", "b", "c"}: split at `separator`, each item trimmed,
// empty items dropped.
inline std::vector<std::string> SplitList(std::string_view text, char separator = ',') {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (std::string_view item = Trim(text.substr(start, end - start)); !item.empty()) out.emplace_back(item);
    start = end + 1;
  }
  return out;
}

}  // namespace platform
