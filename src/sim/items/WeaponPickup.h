#pragma once
// A weapon lying at a spawn point (see Pickup): taking it gives the weapon
// through the character's "GrabWeapon"; the master client then removes it.
#include <string>

#include "sim/items/ItemSpawner.h"
#include "sim/items/Pickup.h"

namespace Morvet {

struct WeaponData;

class WeaponPickup : public Pickup {
 public:
  std::string pickUpEffect;  // blueprint name

  void Picked() override;
  const char* KindName() const override { return "weapon"; }
  const WeaponData* itemHandled() const { return itemHandled_; }

 protected:
  bool ResolveItem(const GameMap& map) override;
  const std::string& PickUpEffect() const override { return pickUpEffect; }
  void GiveTo(PlayerController& taker) override;
  void Announce(ItemSpawner& spawner) override { spawner.WeaponPlaced(data_[2], gameObject()); }

 private:
  const WeaponData* itemHandled_ = nullptr;
};

}  // namespace Morvet
