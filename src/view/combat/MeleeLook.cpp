#include "view/combat/MeleeLook.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "sim/combat/MeleeWeaponController.h"
#include "view/combat/CombatSounds.h"

namespace Morvet {

void MeleeLook::Awake() {
  melee_ = GetComponent<MeleeWeaponController>();
  if (MeleeWeaponController* m = melee_.Get()) swung_ = m->swung.Add([this] { Swung(); });
}

void MeleeLook::OnDestroy() {
  if (MeleeWeaponController* m = melee_.Get()) m->swung.Remove(swung_);
}

void MeleeLook::Swung() {
  MeleeWeaponController* m = melee_.Get();
  if (platform::GameObject* g = weaponGraphic.Get(); g && m) {
    g->SetActive(true);
    CancelInvoke("EndSwing");
    Invoke("EndSwing", m->swingTime, [this] {
      if (platform::GameObject* w = weaponGraphic.Get()) w->SetActive(false);
    });
  }
  PlayOneOf(context(), SoundSourceOf(gameObject()), attackSFX);
}

}  // namespace Morvet
