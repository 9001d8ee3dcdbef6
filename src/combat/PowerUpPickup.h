#pragma once
// A power-up lying at a spawn point; the same creation data and touch rule
// as a weapon pickup. It is removed when the master client handles "Picked".
#include "net/Value.h"
#include "platform/core/Component.h"

namespace platform {
class NetworkView;
class SpriteRenderer;
}  // namespace platform

namespace Morvet {

class GameManager;
struct PowerUp;

class PowerUpPickup : public platform::Component {
 public:
  platform::Ref<platform::SpriteRenderer> itemGraphic;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;

  void Allow() { allowPickup_ = true; }
  // "Picked": reschedules the spawn point; the master client removes the pickup.
  void Picked();

  bool allowPickup() const { return allowPickup_; }
  const PowerUp* itemHandled() const { return itemHandled_; }
  int spawnPoint() const { return data_[2]; }

 private:
  platform::Ref<GameManager> gm_;
  platform::Ref<platform::NetworkView> view_;
  const PowerUp* itemHandled_ = nullptr;
  bool allowPickup_ = true;
  std::int32_t data_[3] = {0, -1, -1};
  bool valid_ = false;
};

}  // namespace Morvet
