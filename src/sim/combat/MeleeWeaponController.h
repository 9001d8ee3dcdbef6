#pragma once
// The close-range strike of a character: a box in front of it. The client
// that drives the striker tests the box and sends "Hurt" to each character
// in it; every client plays the swing, which lasts `swingTime` seconds (the
// character hides its firearm meanwhile). The view shows the swing and plays
// its sound when it hears `swung`.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Morvet {

class PlayerController;

class MeleeWeaponController : public platform::Component {
 public:
  int damage = 50;
  float attackSpeed = 4;
  platform::Vec2 attackRange{1.1f, 1.0f};
  float attackRangeYOffset = 0.5f;
  bool isAttacking = false;
  float swingTime = 0.2f;
  // A swing started on this client.
  platform::Event<> swung;

  // One strike; `mine`: this client drives `player`, the striker.
  void Attack(bool mine, PlayerController* player);

  void Update() override;

  // Centre of the strike box for a facing `s` (+1 right, -1 left).
  platform::Vec2 BoxCentre(float s) const;

 private:
  platform::Ref<PlayerController> ourPlayer_;
  bool swinging_ = false;
};

}  // namespace Morvet
