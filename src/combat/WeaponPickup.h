#pragma once
// A weapon lying at a spawn point: a network object made by the master
// client with creation data [random weapon index, fixed spawn point or -1,
// spawn point]. The master client's view of a touch decides who takes it.
#include <string>
#include <vector>

#include "net/Value.h"
#include "platform/core/Component.h"

namespace platform {
class NetworkView;
class SpriteRenderer;
}  // namespace platform

namespace Morvet {

class GameManager;
struct WeaponData;

class WeaponPickup : public platform::Component {
 public:
  platform::Ref<platform::SpriteRenderer> itemGraphic;
  std::string pickUpEffect;  // blueprint name

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;

  // Makes the pickup takeable again.
  void Allow() { allowPickup_ = true; }
  // "Picked": the spawn point's next attempt is one interval from now.
  void Picked();

  bool allowPickup() const { return allowPickup_; }
  const WeaponData* itemHandled() const { return itemHandled_; }
  int spawnPoint() const { return data_[2]; }

 private:
  platform::Ref<GameManager> gm_;
  platform::Ref<platform::NetworkView> view_;
  const WeaponData* itemHandled_ = nullptr;
  bool allowPickup_ = true;
  std::int32_t data_[3] = {0, -1, -1};
  bool valid_ = false;
};

// Reads a pickup's creation data [item index, fixed point or -1, point] and
// checks it against the map's list and spawn point counts (logged when not).
bool ReadPickupData(const net::Values& data, std::int32_t (&out)[3], std::size_t listSize, std::size_t pointCount,
                    const char* what);

// The item id a pickup carries: the list entry of its item index, or the
// spawn point's own fixed item when the data names a fixed point. `data`
// must have passed ReadPickupData against the same list and points.
template <class SpawnPoints>
std::string PickupItemId(const std::vector<std::string>& items, const SpawnPoints& points,
                         const std::int32_t (&data)[3]) {
  std::string id = items[static_cast<std::size_t>(data[0])];
  if (data[1] != -1) {
    const int fixed = points[static_cast<std::size_t>(data[1])].onlySpawnThisHere;
    if (fixed >= 0 && fixed < static_cast<int>(items.size())) id = items[static_cast<std::size_t>(fixed)];
  }
  return id;
}

}  // namespace Morvet
