#pragma once
// --autopilot: the local player's character is driven by the bot brain
// instead of input.
namespace Morvet {
class PlayerController;
}

namespace arena {

// Hands the local character to the bot brain through the controls' feed.
// The brain is not part of the game yet: until it is, this logs once and the
// feed holds the character still.
void DriveWithBotBrain(Morvet::PlayerController& character);

}  // namespace arena
