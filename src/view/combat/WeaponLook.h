#pragma once
// How a held firearm looks and sounds on this client: the muzzle flash of a
// shot and one of the weapon's shot sounds, the dry click of an empty one,
// played on the holder's sound source. Added to every weapon object by the
// view's dresser.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Morvet {

class Weapon;

class WeaponLook : public platform::Component {
 public:
  platform::Ref<platform::GameObject> muzzleFlash;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Shot();
  void Play(bool dry);

  platform::Ref<Weapon> weapon_;
  platform::ListenerId shot_ = 0, dry_ = 0;
};

}  // namespace Morvet
