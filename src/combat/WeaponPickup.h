#pragma once
// A weapon lying at a spawn point: a network object made by the master
// client with creation data [random weapon index, fixed spawn point or -1,
// spawn point]. The master client's view of a touch decides who takes it.
#include <string>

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

}  // namespace Morvet
