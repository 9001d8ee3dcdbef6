#pragma once
// The view's side of the simulation's character events for the looks of
// characters and map fixtures: it shows the body a character takes, drives
// its legs' animation, turns its invulnerability glow on and off, tints a
// bot, puts the spawn flash on a starting character, plays a jump pad's
// launch and spawns the portal bursts. It listens for as long as the client
// lives (a per-client service) and reaches every character's look through
// the event's character, so it also serves a character still waking.
#include "platform/core/Event.h"

namespace platform {
class Context;
}

namespace Morvet {

// Blueprint of the flash a character appears with; it removes itself.
inline constexpr const char* kSpawnFlashBlueprint = "Effect/Spawn";

class LooksListener {
 public:
  explicit LooksListener(platform::Context& ctx);
  ~LooksListener();
  LooksListener(const LooksListener&) = delete;
  LooksListener& operator=(const LooksListener&) = delete;

  // Starts the listener of `ctx` unless it runs already.
  static void Ensure(platform::Context& ctx);

 private:
  platform::Context& ctx_;
  platform::ListenerId bodyShown_ = 0, motion_ = 0, invulnerable_ = 0, vulnerable_ = 0, tinted_ = 0, started_ = 0,
                       jumpPad_ = 0, portalEntered_ = 0, portalArrived_ = 0;
};

}  // namespace Morvet
