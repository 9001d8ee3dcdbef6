#pragma once
// A power-up lying at a spawn point (see Pickup): taking it gives the
// power-up through the character's "ReceivePowerUp". It is removed when the
// master client handles "Picked".
#include <string>

#include "sim/items/ItemSpawner.h"
#include "sim/items/Pickup.h"

namespace Morvet {

struct PowerUp;

class PowerUpPickup : public Pickup {
 public:
  // "Picked": reschedules the spawn point; the master client removes the pickup.
  void Picked() override;
  const char* KindName() const override { return "powerUp"; }
  const PowerUp* itemHandled() const { return itemHandled_; }

 protected:
  bool ResolveItem(const GameMap& map) override;
  const std::string& PickUpEffect() const override;
  void GiveTo(PlayerController& taker) override;
  void Announce(ItemSpawner& spawner) override { spawner.PowerUpPlaced(data_[2], gameObject()); }

 private:
  const PowerUp* itemHandled_ = nullptr;
};

}  // namespace Morvet
