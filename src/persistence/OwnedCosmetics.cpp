#include "persistence/OwnedCosmetics.h"

#include <sstream>
#include <string>

#include "persistence/Coins.h"
#include "persistence/PreferenceKeys.h"
#include "platform/prefs/PrefStore.h"

namespace Morvet {

namespace {

std::string Entry(CosmeticType type, int index) {
  return std::to_string(static_cast<int>(type)) + ":" + std::to_string(index);
}

}  // namespace

bool OwnsCosmetic(const platform::PrefStore& store, CosmeticType type, int index) {
  const std::string wanted = Entry(type, index);
  std::istringstream entries(store.GetString(PreferenceKeys::OwnedCosmetics));
  for (std::string entry; entries >> entry;)
    if (entry == wanted) return true;
  return false;
}

bool BuyCosmetic(platform::PrefStore& store, CosmeticType type, int index, int price) {
  if (OwnsCosmetic(store, type, index)) return true;
  if (!SpendCoins(store, price)) return false;
  std::string owned = store.GetString(PreferenceKeys::OwnedCosmetics);
  store.SetString(PreferenceKeys::OwnedCosmetics,
                  owned.empty() ? Entry(type, index) : owned + " " + Entry(type, index));
  return true;
}

}  // namespace Morvet
