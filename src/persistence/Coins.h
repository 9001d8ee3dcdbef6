#pragma once
// The coin balance ("COINS" in the preference store). Every change goes
// through here, so the balance never overflows and never drops below 0.
#include <cstdint>

namespace platform {
class PrefStore;
}

namespace Morvet {

// The stored balance (0 when missing; a negative stored value reads as 0).
int CoinBalance(const platform::PrefStore& store);
// Adds `amount` (which may be negative) and stores the result, clamped to
// 0..INT_MAX. Returns the new balance.
int AddCoins(platform::PrefStore& store, std::int64_t amount);
// Takes `price` off the balance when it suffices (a balance equal to the
// price leaves 0). False, and nothing changes, when it does not or when the
// price is negative.
bool SpendCoins(platform::PrefStore& store, int price);

}  // namespace Morvet
