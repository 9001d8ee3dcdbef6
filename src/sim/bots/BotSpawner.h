#pragma once
// Watches one bot: when its character is gone (destroyed at death) it notes
// the time, and the master client creates the character again once the
// match's respawn time has passed, at a random spawn point, with the same id.
#include <string>

#include "platform/core/Component.h"

namespace platform {
class Context;
class World;
}  // namespace platform

namespace Morvet {

class PlayerController;

class BotSpawner : public platform::Component {
 public:
  int botId = 0;
  platform::Ref<PlayerController> theBot;

  void Initialize(int botNo, PlayerController* botPlayer);
  // The spawner of bot `botNo` on this client, made when there is none, and
  // bound to `botPlayer` when that is given: each client keeps one spawner
  // per bot for the whole match, so whichever client is master client can
  // bring the bot back.
  static BotSpawner* Ensure(platform::Context& ctx, int botNo, PlayerController* botPlayer,
                            const std::string& blueprint = "BotSpawner");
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
