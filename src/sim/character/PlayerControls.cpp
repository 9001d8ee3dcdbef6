/*
 * Refills the local player's control values at the start of every frame, from the feed that was
 * set or else from the input service.
 */
#include "sim/character/PlayerControls.h"

#include "platform/input/Input.h"

namespace Morvet {

PlayerControls::PlayerControls(platform::Context& ctx) : ctx_(ctx) {
  // The input service samples its devices first in every frame.
  ctx_.Get<platform::Input>();
  ctx_.AddSubsystem(this);
}

PlayerControls::~PlayerControls() { ctx_.RemoveSubsystem(this); }

void PlayerControls::BeginFrame() {
  if (feed_) {
    feed_(*this);
  } else {
    ReadInput();
  }
}

void PlayerControls::ReadInput() {
  const auto& input = ctx_.Get<platform::Input>();
  horizontal = input.GetAxis("Horizontal");
  horizontalRaw = input.GetAxisRaw("Horizontal");
  // An aim axis that has no binding reads as 0, like a centred stick.
  aimX = input.HasAxis("AimX") ? input.GetAxis("AimX") : 0;
  aimY = input.HasAxis("AimY") ? input.GetAxis("AimY") : 0;
  shoot = input.GetButton("Fire1");
  if (input.GetButtonDown("Jump")) jump.Raise();
}

}  // namespace Morvet
