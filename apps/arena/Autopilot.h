#pragma once
// --autopilot: the local player's character is driven by the bot brain
// instead of input.
namespace Morvet {
class PlayerController;
}

namespace arena {

// Hands the local character to the bot brain. The brain is not part of the
// game yet: until it is, this logs once and the character takes no input.
void DriveWithBotBrain(Morvet::PlayerController& character);

}  // namespace arena
