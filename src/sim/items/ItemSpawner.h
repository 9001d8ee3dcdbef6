#pragma once
// Fills the active map's weapon and power-up spawn points with pickups. The
// master client alone acts: it tries each point when the point's time comes,
// schedules the next attempt and publishes it as the room property
// "NextWeaponSpawn"/"NextPowerUpSpawn" + point index.
#include <string>
#include <vector>

#include "net/Value.h"
#include "platform/core/Component.h"

namespace Morvet {

class GameManager;

class ItemSpawner : public platform::Component {
 public:
  float weaponSpawnTime = 10;
  std::string weaponPickupPrefab = "WeaponPickup";
  float powerUpSpawnTime = 6;
  std::string powerUpPickupPrefab = "PowerUpPickup";
  platform::Ref<GameManager> gm;

  std::vector<double> nextWeaponSpawnIn;
  std::vector<double> nextPowerUpSpawnIn;
  std::vector<platform::Ref<platform::GameObject>> currentWeaponSpawns;
  std::vector<platform::Ref<platform::GameObject>> currentPowerUpSpawns;

  void Start() override;
  void Update() override;

  void SpawnWeapon(int index);
  void SpawnPowerUp(int index);
  void MarkWhenToSpawnNextWeapon(int index);
  void MarkWhenToSpawnNextPowerUp(int index);
  void WeaponPickedUp(int index) { MarkWhenToSpawnNextWeapon(index); }
  void PowerUpPickedUp(int index) { MarkWhenToSpawnNextPowerUp(index); }
  // A pickup has appeared at a spawn point (on every client, whoever made
  // it): the point counts as occupied until the pickup is gone.
  void WeaponPlaced(int index, platform::GameObject& pickup);
  void PowerUpPlaced(int index, platform::GameObject& pickup);
  // Copies the published next-attempt times found in `changed` into the timers.
  void OnRoomPropertiesChanged(const net::Properties& changed);

 private:
  // Sizes the arrays to the active map's spawn points (once it is known).
  bool Prepare();
  bool prepared_ = false;
};

}  // namespace Morvet
