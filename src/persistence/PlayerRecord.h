#pragma once
// The player's own record: how many matches it played to their end and the
// kills it made in them. Bots measure themselves against it.
namespace platform {
class PrefStore;
}

namespace Morvet {

struct PlayerRecord {
  int matches = 0;
  int kills = 0;
};

// The stored record (missing or negative values read as 0).
PlayerRecord ReadPlayerRecord(const platform::PrefStore& store);
// Counts one more match with `kills` kills (negative counts as 0); the totals
// stop at INT_MAX.
void AddMatchToRecord(platform::PrefStore& store, int kills);

}  // namespace Morvet
