#include "sim/items/PowerUpPickup.h"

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

bool PowerUpPickup::ResolveItem(const GameMap& map) {
  if (!ReadPickupData(view_->instantiationData(), data_, map.spawnablePowerUps.size(), map.powerUpSpawnPoints.size(),
                      "power-up pickup creation data"))
    return false;
  const std::string id = itemId_ = PickupItemId(map.spawnablePowerUps, map.powerUpSpawnPoints, data_);
  itemHandled_ = CombatCatalog::Of(context()).FindPowerUp(id);
  if (!itemHandled_) {
    platform::log::Warn("power-up pickup: no power-up data for \"", id, "\"");
    return false;
  }
  return true;
}

const std::string& PowerUpPickup::PickUpEffect() const {
  // Static, because the method returns a reference that must outlive the call.
  static const std::string kNone;
  return itemHandled_ ? itemHandled_->pickUpEffect : kNone;
}

void PowerUpPickup::GiveTo(PlayerController& taker) {
  if (auto* target = taker.GetComponent<platform::NetworkView>())
    calls::ReceivePowerUp.Send(*target, net::Target::AllViaServer, data_[0], data_[1]);
  // The master client receives this call too, so the object is left alone here and destroyed in
  // the handler.
  if (platform::NetworkView* v = view_.Get()) calls::Picked.Send(*v, net::Target::AllViaServer);
}

void PowerUpPickup::Picked() {
  GameManager* gm = gm_.Get();
  if (ItemSpawner* spawner = gm ? gm->itemSpawner.Get() : nullptr) spawner->PowerUpPickedUp(data_[2]);
  if (gm && gm->IsMasterClient()) Remove();
}

}  // namespace Morvet
