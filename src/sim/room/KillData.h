#pragma once
// One entry of the multikill table: the popup's localization key and the
// bonus points for the kill that brings a chain to (entry index + 1) kills.
#include <string>
#include <vector>

namespace Morvet {

struct KillData {
  bool notify = true;
  std::string message;
  int bonusScore = 0;
};

// The entry for a chain of `chainKills` kills (n >= 2): index min(n - 1,
// size - 1); nullptr for an empty table or a chain under two kills.
inline const KillData* MultikillEntry(const std::vector<KillData>& table, int chainKills) {
  if (table.empty() || chainKills < 2) return nullptr;
  std::size_t index = static_cast<std::size_t>(chainKills - 1);
  if (index >= table.size()) index = table.size() - 1;
  return &table[index];
}

}  // namespace Morvet
