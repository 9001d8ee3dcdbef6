#pragma once
// A pooled projectile. Every client flies its own copy of each shot; the
// copy on the shooter's client (the master client for a bot) alone has
// damage authority and sends the damage through the victim's ApplyDamage.
#include <string>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"
#include "sim/combat/CombatEvents.h"

namespace Morvet {

class PlayerController;
class PlayerInstance;

class Projectile : public platform::Component {
 public:
  // ---- settings (from the projectile's data) ----
  float hitRadius = 0;  // 0 or less: a thin ray
  float speed = 0;
  bool alwaysFaceMoveDirection = false;
  bool keepVelocityAboveZero = false;
  float explosionRadius = 0;                                           // above 0: explodes on impact
  float destroyDelay = 0;                                              // linger time after the flight ends
  platform::Ref<platform::GameObject> spriteObj;                       // hidden once the flight ends
  std::string bodyHitVFX, explosionVFX, obstacleHitVFX, shieldHitVFX;  // effects it shows

  // ---- per flight ----
  float curAcceleration = 0;
  float lifetime = 0;
  std::shared_ptr<PlayerInstance> owner;
  int weaponId = 0;

  // Prepares the projectile for a new flight. `destroyWhenOwnerDies` is ignored.
  void Reset(float projSpeed, float acceleration, int xDirection, float projectileLifetime, bool destroyWhenOwnerDies,
             std::shared_ptr<PlayerInstance> from, int idOfWeapon);
  void RefreshLastPos();

  void Update() override;

  // ---- read-only state, for tests and the HUD ----
  bool thisIsMine() const { return thisIsMine_; }
  bool ended() const { return destroyNow_; }
  bool armed() const { return shot_; }
  float curSpeed() const { return curSpeed_; }
  int xDir() const { return xDir_; }

  // round((1 - dist / radius) * base), exact halves to the even neighbour; 0 at or past the radius.
  static int ExplosionDamage(float dist, float radius, int base);

 private:
  void CheckHit();
  void ObstacleHit(const platform::RaycastHit& hit);
  void Explode();
  void End() { destroyNow_ = true; }
  void ShowEffect(EffectKind kind, const std::string& name, platform::Vec3 at, bool withRotation);

  float curSpeed_ = 0;
  platform::Vec2 lastPos_;
  bool thisIsMine_ = false;
  float curLifetime_ = 0;
  float curDestroyDelay_ = 0;
  bool destroyNow_ = false;
  int xDir_ = 1;
  bool shot_ = false;
};

}  // namespace Morvet
