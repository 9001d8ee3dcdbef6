#include "sim/items/WeaponPickup.h"

#include "net/Protocol.h"
#include "network/Network.h"
#include "network/NetworkView.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "sim/character/PlayerController.h"
#include "sim/data/CombatData.h"
#include "sim/items/ItemSpawner.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"

namespace Morvet {

bool WeaponPickup::ResolveItem(const GameMap& map) {
  if (!ReadPickupData(view_->instantiationData(), data_, map.spawnableWeapons.size(), map.weaponSpawnPoints.size(),
                      "weapon pickup creation data"))
    return false;
  const std::string id = itemId_ = PickupItemId(map.spawnableWeapons, map.weaponSpawnPoints, data_);
  itemHandled_ = CombatCatalog::Of(context()).FindWeapon(id);
  if (!itemHandled_) {
    platform::log::Warn("weapon pickup: no weapon data for \"", id, "\"");
    return false;
  }
  return true;
}

void WeaponPickup::GiveTo(PlayerController& taker) {
  if (auto* target = taker.GetComponent<platform::NetworkView>())
    calls::GrabWeapon.Send(*target, net::Target::AllViaServer, data_[0], data_[1]);
  // "Picked" for everyone: here at once, since the object goes right after.
  if (platform::NetworkView* v = view_.Get()) calls::Picked.Send(*v, net::Target::Others);
  Decided();
  Remove();
}

void WeaponPickup::Picked() {
  GameManager* gm = gm_.Get();
  if (ItemSpawner* spawner = gm ? gm->itemSpawner.Get() : nullptr) spawner->WeaponPickedUp(data_[2]);
}

}  // namespace Morvet
