#pragma once
// The cosmetic items bought with coins ("OWNEDCOSMETICS" in the preference
// store: space-separated "kind:index" entries). An item is owned for good
// once bought; items with no price need no entry.
#include "persistence/Cosmetics.h"

namespace platform {
class PrefStore;
}

namespace Morvet {

// Whether item `index` of kind `type` was bought (an entry that cannot be
// read is ignored).
bool OwnsCosmetic(const platform::PrefStore& store, CosmeticType type, int index);
// Charges `price` and records the item as owned. False, and nothing changes,
// when the balance is short or the price negative; true without a charge
// when the item is owned already.
bool BuyCosmetic(platform::PrefStore& store, CosmeticType type, int index, int price);

}  // namespace Morvet
