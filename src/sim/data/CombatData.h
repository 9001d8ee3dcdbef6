#pragma once
// The combat content of a match, read from content/data at first use: the
// firearms with their projectiles, the power-ups, grenade, melee and item
// spawner settings, and the pool list. One catalogue per client
// (`CombatCatalog::Of(ctx)`); a missing or broken file is logged, listed in
// errors() and leaves that part empty.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "sim/data/PowerUp.h"

namespace platform {
class Context;
class Resources;
}  // namespace platform

namespace Morvet {

struct ProjectileData {
  std::string id;
  std::string sprite;
  float hitRadius = 0;
  bool alwaysFaceMoveDirection = false;
  bool keepVelocityAboveZero = false;
  float explosionRadius = 0;
  float destroyDelay = 0;
  std::string bodyHitVFX, explosionVFX, obstacleHitVFX, shieldHitVFX;
};

// A firearm's stats; the Weapon component copies them when it is made.
struct WeaponData {
  std::string id;
  std::string name;
  int damage = 0;
  int ammo = 0;
  float rateOfFire = 1;
  int numberOfProjectilesPerShot = 1;
  float projectileSpeed = 36;
  float projectileAcceleration = 0;
  float spread = 0;
  bool destroyProjectileWhenOwnerDies = false;
  float sightRange = 3;
  float kickbackAmount = 0.1f;
  float projectileLifetime = 0;
  std::vector<std::string> shoot, dry;  // sound names
  std::string sprite, hudIcon;
  platform::Vec2 grip, muzzle;  // pixels from the sprite's top-left corner
  std::string projectile;       // pool name
};

struct GrenadeSettings {
  int damage = 90;
  float radius = 3;
  float delay = 2;
  std::string impactSound = "grenade_bounce";
  std::string explosionEffect = "Effect/Explosion";
  std::string sprite = "weapons/grenade";
  float colliderRadius = 0.12f;
  float bounciness = 0.45f;
  float friction = 0.4f;
  float mass = 0.4f;
};

struct MeleeSettings {
  int damage = 50;
  float attackSpeed = 4;
  platform::Vec2 attackRange{1.1f, 1.0f};
  float attackRangeYOffset = 0.5f;
  float swingTime = 0.2f;  // seconds a strike lasts (the firearm hides meanwhile)
  std::string sprite = "weapons/melee_bat";
  std::vector<std::string> attackSFX{"melee_swing"};
};

struct ItemSpawnerSettings {
  float weaponSpawnTime = 10;
  float powerUpSpawnTime = 6;
  std::string weaponPickupPrefab = "WeaponPickup";
  std::string powerUpPickupPrefab = "PowerUpPickup";
  std::string weaponPickupEffect = "Effect/Pickup";
  platform::Vec2 triggerSize{0.9f, 0.9f};
};

struct PoolData {
  std::string poolName;
  std::string prefab;  // blueprint name
  int startingQuantity = 10;
};

class CombatCatalog {
 public:
  // The catalogue of `ctx`, loaded from its resources on first use.
  static CombatCatalog& Of(platform::Context& ctx);

  // Reads every combat file under data/ of `resources`.
  void Load(const platform::Resources& resources);

  std::vector<WeaponData> weapons;
  std::vector<ProjectileData> projectiles;
  std::vector<PowerUp> powerUps;
  GrenadeSettings grenade;
  MeleeSettings melee;
  ItemSpawnerSettings itemSpawner;
  std::vector<PoolData> pools;

  const WeaponData* FindWeapon(std::string_view id) const;
  const ProjectileData* FindProjectile(std::string_view id) const;
  const PowerUp* FindPowerUp(std::string_view id) const;
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

}  // namespace Morvet
