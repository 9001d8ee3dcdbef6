#pragma once
// The close-range strike of a character: a box in front of it. The client
// that drives the striker tests the box and sends "Hurt" to each character
// in it; every client plays the swing. The swing shows the melee weapon for
// `swingTime` seconds (the character hides its firearm meanwhile).
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Animator;
class AudioSource;
}  // namespace platform

namespace Morvet {

class PlayerController;

class MeleeWeaponController : public platform::Component {
 public:
  int damage = 50;
  float attackSpeed = 4;
  platform::Vec2 attackRange{1.1f, 1.0f};
  float attackRangeYOffset = 0.5f;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::GameObject> weaponGraphic;
  std::vector<std::string> attackSFX;  // sound names
  platform::Ref<platform::AudioSource> aus;
  bool isAttacking = false;
  float swingTime = 0.2f;

  // One strike; `mine`: this client drives `player`, the striker.
  void Attack(bool mine, PlayerController* player);

  void Update() override;

  // Centre of the strike box for a facing `s` (+1 right, -1 left).
  platform::Vec2 BoxCentre(float s) const;

 private:
  platform::Ref<PlayerController> ourPlayer_;
};

}  // namespace Morvet
