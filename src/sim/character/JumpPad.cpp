#include "sim/character/JumpPad.h"

#include "net/Protocol.h"
#include "network/NetworkView.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/match/RemoteCalls.h"

namespace Morvet {

namespace {

// Gives null for other players' copies, so a single client launches each character and the call is
// not sent once per client.
PlayerController* OwnCharacterOf(platform::Collider& c) {
  if (!c.CompareTag("Player")) return nullptr;
  PlayerController* player = c.gameObject().GetComponentInParent<PlayerController>();
  return player && player->isMine() ? player : nullptr;
}

}  // namespace

void JumpPad::Link(platform::NetworkView& view) {
  view_ = &view;
  calls::Jumped.Handle(view, *this, [this](const platform::RpcInfo&) { Jumped(); });
}

platform::NetworkView* JumpPad::view() const { return view_.Get(); }

void JumpPad::OnTriggerStay(platform::Collider& other) {
  PlayerController* player = OwnCharacterOf(other);
  if (!player || player->isOnJumpPad) return;
  MovementController* mc = player->movementController.Get();
  player->isOnJumpPad = true;
  // Replaces the vertical speed instead of adding to it: with force 15, a body falling at 8 leaves
  // at 15, and its sideways speed is kept.
  if (mc) mc->SetVelocity({mc->velocity().x, force});
  if (platform::NetworkView* v = view_.Get()) calls::Jumped.Send(*v, net::Target::All);
}

void JumpPad::OnTriggerExit(platform::Collider& other) {
  if (PlayerController* player = OwnCharacterOf(other)) player->isOnJumpPad = false;
}

void JumpPad::Jumped() { CharacterEvents::Of(context()).jumpPadLaunched.Raise(this); }

}  // namespace Morvet
