#pragma once
// A firearm held under a character's weapon handler. On the client that
// drives the character it decides when to fire (fire-rate gauge, ammunition,
// dry click once per trigger press) and asks the character to announce the
// shot; every client then replays the shot with Shoot(). Its look and sounds
// are the view's: it hears of shots and dry clicks through the events.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "sim/data/CombatData.h"

namespace Morvet {

class PlayerController;

class Weapon : public platform::Component {
 public:
  // ---- stats: the weapon's data record, held as read (damage, ammo,
  // rateOfFire, projectiles, spread, sight range, kickback, sounds, icon) ----
  WeaponData stats;
  platform::Ref<platform::GameObject> shootPoint;

  // ---- state ----
  platform::Ref<PlayerController> owner;
  int curAmmo = 0;
  float curFR = 1;
  // A shot on this client (after its projectiles left), and the dry click
  // of an empty weapon (once per trigger press).
  platform::Event<> shot;
  platform::Event<> dryFired;

  // Takes the stats of `data`.
  void Init(const WeaponData& data) { stats = data; }
  const std::string& weaponId() const { return stats.id; }  // data id ("pistol")

  void Start() override;
  void Update() override;

  // One shot on this client: ammunition, projectiles, kickback.
  void Shoot();

  // Angle offset in degrees of projectile i of n in a fan of half-width
  // `spread`: the centres of n equal slices of -spread..+spread.
  static float SpreadOffset(int i, int n, float spread);

 private:
  bool doneDrySound_ = false;
};

// Blueprint name of the weapon object for a weapon id ("Weapon/pistol").
std::string WeaponBlueprintName(const std::string& weaponId);

}  // namespace Morvet
