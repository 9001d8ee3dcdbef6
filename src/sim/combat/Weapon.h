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
  // ---- stats (from the weapon's data) ----
  int damage = 0;
  int ammo = 0;
  float rateOfFire = 1;
  int numberOfProjectilesPerShot = 1;
  float projectileSpeed = 36;
  float projectileAcceleration = 0;
  float spread = 0;
  bool destroyProjectileWhenOwnerDies = false;  // carried by the data; no effect
  float sightRange = 3;
  float kickbackAmount = 0.1f;
  float projectileLifetime = 0;
  std::vector<std::string> shoot;  // sound names, one picked per shot
  std::vector<std::string> dry;    // sound names, one picked per dry click
  std::string hudIcon;
  platform::Ref<platform::GameObject> muzzleFlash;
  platform::Ref<platform::GameObject> shootPoint;
  platform::Ref<platform::SpriteRenderer> spriteRenderer;
  std::string projectile;  // pool name

  // ---- state ----
  std::string weaponId;  // data id ("pistol")
  platform::Ref<PlayerController> owner;
  int curAmmo = 0;
  float curFR = 1;

  // Copies the stats of `data`.
  void Init(const WeaponData& data);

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
