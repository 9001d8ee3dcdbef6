/*
 * Reads and changes the stored coin balance, with spending done as a negative addition so that one
 * function does all the writing.
 */
#include "persistence/Coins.h"

#include <algorithm>
#include <limits>

#include "persistence/PreferenceKeys.h"
#include "platform/prefs/PrefStore.h"

namespace Morvet {

int CoinBalance(const platform::PrefStore& store) { return std::max(0, store.GetInt(PreferenceKeys::Coins, 0)); }

int AddCoins(platform::PrefStore& store, std::int64_t amount) {
  // Summed in 64 bits: a balance of 2147483647 plus 1 gives 2147483648, which the clamp brings
  // back to 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(CoinBalance(store)) + amount;
  const int balance = static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
  store.SetInt(PreferenceKeys::Coins, balance);
  return balance;
}

bool SpendCoins(platform::PrefStore& store, int price) {
  if (price < 0 || CoinBalance(store) < price) return false;
  AddCoins(store, -static_cast<std::int64_t>(price));
  return true;
}

}  // namespace Morvet
