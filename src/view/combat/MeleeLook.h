#pragma once
// How a character's strike looks and sounds on this client: the melee
// weapon shows for the strike's time and one of the swing sounds plays on
// the character's sound source. Added to every character's melee part by
// the view's dresser.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Morvet {

class MeleeWeaponController;

class MeleeLook : public platform::Component {
 public:
  platform::Ref<platform::GameObject> weaponGraphic;
  std::vector<std::string> attackSFX;  // sound names

  void Awake() override;
  void OnDestroy() override;

 private:
  void Swung();

  platform::Ref<MeleeWeaponController> melee_;
  platform::ListenerId swung_ = 0;
};

}  // namespace Morvet
