#pragma once
// --autopilot: the local player's character is driven by the bot brain
// instead of input.
namespace Morvet {
class PlayerController;
}

namespace arena {

// Hands the local character to its bot brain, which then drives it like a
// bot's (aim, movement, fire, strikes, jumps).
void DriveWithBotBrain(Morvet::PlayerController& character);

}  // namespace arena
