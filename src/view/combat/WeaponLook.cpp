#include "view/combat/WeaponLook.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "view/combat/CombatSounds.h"

namespace Morvet {

void WeaponLook::Awake() {
  weapon_ = GetComponent<Weapon>();
  if (Weapon* w = weapon_.Get()) {
    shot_ = w->shot.Add([this] { Shot(); });
    dry_ = w->dryFired.Add([this] { Play(true); });
  }
}

void WeaponLook::OnEnable() {
  if (platform::GameObject* flash = muzzleFlash.Get()) flash->SetActive(false);
}

void WeaponLook::OnDestroy() {
  if (Weapon* w = weapon_.Get()) {
    w->shot.Remove(shot_);
    w->dryFired.Remove(dry_);
  }
}

void WeaponLook::Shot() {
  Play(false);
  if (platform::GameObject* flash = muzzleFlash.Get()) {
    flash->SetActive(false);
    flash->SetActive(true);
  }
}

void WeaponLook::Play(bool dry) {
  Weapon* w = weapon_.Get();
  PlayerController* holder = w ? w->owner.Get() : nullptr;
  if (!holder) return;
  PlayOneOf(context(), SoundSourceOf(holder->gameObject()), dry ? w->stats.dry : w->stats.shoot);
}

}  // namespace Morvet
