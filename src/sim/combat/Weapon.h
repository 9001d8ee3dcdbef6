#pragma once
// A firearm held under a character's weapon handler. On the client that
// drives the character it decides when to fire (fire-rate gauge, ammunition,
// dry click once per trigger press) and asks the character to announce the
// shot; every client then replays the shot with Shoot().
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "sim/combat/CombatData.h"

namespace platform {
class SpriteRenderer;
}

namespace Morvet {

class PlayerController;

class Weapon : public platform::Component {
 public:
  // ---- stats: the weapon's data record, held as read (damage, ammo,
  // rateOfFire, projectiles, spread, sight range, kickback, sounds, icon) ----
  WeaponData stats;
  platform::Ref<platform::GameObject> muzzleFlash;
  platform::Ref<platform::GameObject> shootPoint;
  platform::Ref<platform::SpriteRenderer> spriteRenderer;

  // ---- state ----
  platform::Ref<PlayerController> owner;
  int curAmmo = 0;
  float curFR = 1;

  // Takes the stats of `data`.
  void Init(const WeaponData& data) { stats = data; }
  const std::string& weaponId() const { return stats.id; }  // data id ("pistol")

  void OnEnable() override;
  void Start() override;
  void Update() override;

  // One shot on this client: ammunition, sound, projectiles, kickback, flash.
  void Shoot();

  // Angle offset in degrees of projectile i of n in a fan of half-width
  // `spread`: the centres of n equal slices of -spread..+spread.
  static float SpreadOffset(int i, int n, float spread);

 private:
  void PlayRandom(const std::vector<std::string>& clips);
  bool doneDrySound_ = false;
};

// Blueprint name of the weapon object for a weapon id ("Weapon/pistol").
std::string WeaponBlueprintName(const std::string& weaponId);

}  // namespace Morvet
