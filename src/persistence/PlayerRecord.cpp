#include "persistence/PlayerRecord.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "persistence/PreferenceKeys.h"
#include "platform/prefs/PrefStore.h"

namespace Morvet {

PlayerRecord ReadPlayerRecord(const platform::PrefStore& store) {
  return {std::max(0, store.GetInt(PreferenceKeys::MatchesPlayed, 0)),
          std::max(0, store.GetInt(PreferenceKeys::KillsInMatches, 0))};
}

void AddMatchToRecord(platform::PrefStore& store, int kills) {
  const PlayerRecord now = ReadPlayerRecord(store);
  auto add = [](int total, int more) {
    const std::int64_t sum = static_cast<std::int64_t>(total) + std::max(0, more);
    return static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
  };
  store.SetInt(PreferenceKeys::MatchesPlayed, add(now.matches, 1));
  store.SetInt(PreferenceKeys::KillsInMatches, add(now.kills, kills));
}

}  // namespace Morvet
