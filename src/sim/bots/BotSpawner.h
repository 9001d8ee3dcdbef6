#pragma once
// Watches one bot: when its character is gone (destroyed at death) it notes
// the time, and the master client creates the character again once the
// match's respawn time has passed, at a random spawn point, with the same id.
#include <string>

#include "platform/core/Component.h"

namespace platform {
class World;
}

namespace Morvet {

class PlayerController;

class BotSpawner : public platform::Component {
 public:
  int botId = 0;
  platform::Ref<PlayerController> theBot;

  void Initialize(int botNo, PlayerController* botPlayer);
  void Died();
  void Respawn();
  void Update() override;

  bool dead() const { return dead_; }
  double lastDeathTime() const { return lastDeathTime_; }

 private:
  bool dead_ = false;
  double lastDeathTime_ = 0;
};

// Registers the spawner blueprint under `name`.
void RegisterBotSpawnerBlueprint(platform::World& world, const std::string& name = "BotSpawner");

}  // namespace Morvet
