#include "Autopilot.h"

#include "platform/core/Log.h"
#include "sim/bots/AIController.h"
#include "sim/character/PlayerController.h"

namespace arena {

void DriveWithBotBrain(Morvet::PlayerController& character) {
  Morvet::AIController* brain = character.ai.Get();
  if (!brain) {
    platform::log::Warn("arena: --autopilot: the character has no bot brain");
    return;
  }
  // Not InitializeBot: a person's character is not respawned by a bot spawner.
  brain->botID = character.playerID();
  brain->drivesHuman = true;
  brain->SetEnabled(true);
  platform::log::Info("arena: --autopilot: the bot brain drives ",
                      character.playerInstance ? character.playerInstance->playerName : std::string("the character"));
}

}  // namespace arena
