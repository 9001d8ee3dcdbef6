#include "Autopilot.h"

#include "platform/core/Log.h"
#include "player/PlayerController.h"

namespace arena {

void DriveWithBotBrain(Morvet::PlayerController&) {
  static bool told = false;
  if (!told) platform::log::Warn("arena: --autopilot: no bot brain in this build yet; the character stands still");
  told = true;
}

}  // namespace arena
