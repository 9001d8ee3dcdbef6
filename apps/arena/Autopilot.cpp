#include "Autopilot.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "player/PlayerControls.h"
#include "player/PlayerController.h"

namespace arena {

void DriveWithBotBrain(Morvet::PlayerController& character) {
  // The bot brain takes the place of the input feed of the local controls.
  // Until the game has one, the feed holds the character still.
  character.context().Get<Morvet::PlayerControls>().SetFeed([](Morvet::PlayerControls& c) {
    c.horizontal = c.horizontalRaw = c.aimX = c.aimY = 0;
    c.shoot = false;
  });
  static bool told = false;
  if (!told) platform::log::Warn("arena: --autopilot: no bot brain in this build yet; the character stands still");
  told = true;
}

}  // namespace arena
