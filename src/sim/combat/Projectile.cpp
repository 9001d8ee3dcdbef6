#include "sim/combat/Projectile.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Blast.h"
#include "sim/combat/Records.h"
#include "sim/combat/WeaponCode.h"
#include "sim/match/GameManager.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

namespace {

// The character a collider belongs to (on its object or a parent).
PlayerController* CharacterOf(const platform::Collider& c) {
  return c.gameObject().GetComponentInParent<PlayerController>();
}

}  // namespace

int Projectile::ExplosionDamage(float dist, float radius, int base) { return BlastDamage(dist, radius, base); }

void Projectile::Reset(float projSpeed, float acceleration, int xDirection, float projectileLifetime,
                       bool /*destroyWhenOwnerDies*/, std::shared_ptr<PlayerInstance> from, int idOfWeapon) {
  speed = projSpeed;
  curAcceleration = acceleration;
  lifetime = projectileLifetime;
  xDir_ = xDirection < 0 ? -1 : 1;
  weaponId = idOfWeapon;
  curSpeed_ = static_cast<float>(xDir_) * projSpeed;
  owner = std::move(from);
  GameManager* gm = GameManager::instance(context());
  if (owner) thisIsMine_ = owner->isBot ? (gm && gm->IsMasterClient()) : owner->isMine;
  else thisIsMine_ = false;
  destroyNow_ = false;
  curDestroyDelay_ = destroyDelay;
  curLifetime_ = 0;
  shot_ = false;
  if (platform::GameObject* s = spriteObj.Get()) s->SetActive(true);
  transform().localScale = {static_cast<float>(xDir_), 1, 1};
  RefreshLastPos();
}

void Projectile::RefreshLastPos() { lastPos_ = transform().position().xy(); }

void Projectile::ShowEffect(EffectKind kind, const std::string& name, platform::Vec3 at, bool withRotation) {
  const float sx = transform().localScale.x;
  const float rot = withRotation ? (sx < 0 ? -transform().rotation() : transform().rotation()) : 0.0f;
  CombatEvents::Of(context()).effect.Raise(
      {kind, name, {at.x, at.y, 0}, rot, withRotation ? std::optional<float>(sx) : std::nullopt});
}

void Projectile::Update() {
  const float dt = time().deltaTime;
  if (destroyNow_) {
    if (platform::GameObject* s = spriteObj.Get()) s->SetActive(false);
    if (curDestroyDelay_ > 0) curDestroyDelay_ -= dt;
    else gameObject().SetActive(false);
    return;
  }
  curSpeed_ += curAcceleration * static_cast<float>(xDir_) * dt;
  if (keepVelocityAboveZero && curSpeed_ * static_cast<float>(xDir_) < 0) curSpeed_ = 0;
  // The rotation's own right axis (the mirroring scale does not turn it).
  const platform::Vec2 right = platform::math::Rotate({1, 0}, transform().rotation());
  transform().SetPosition(transform().position() + platform::Vec3(right * (curSpeed_ * dt)));
  if (alwaysFaceMoveDirection) {
    const float s = curSpeed_ * static_cast<float>(xDir_) < 0 ? static_cast<float>(-xDir_) : static_cast<float>(xDir_);
    transform().localScale = {s, 1, 1};
  }
  if (lifetime > 0) {
    if (curLifetime_ < lifetime) {
      curLifetime_ += dt;
    } else {
      ShowEffect(EffectKind::ObstacleHit, obstacleHitVFX, transform().position(), true);
      lifetime = 0;
      curLifetime_ = 0;
      End();
    }
  }
  CheckHit();
  RefreshLastPos();
  GameManager* gm = GameManager::instance(context());
  if (GameMap* map = gm ? gm->getActiveMap() : nullptr) {
    const platform::Vec2 p = transform().position().xy();
    if (p.x > map->boundOffset.x + map->bounds.x || p.x < map->boundOffset.x - map->bounds.x ||
        p.y > map->boundOffset.y + map->bounds.y || p.y < map->boundOffset.y - map->bounds.y)
      End();
  }
}

void Projectile::CheckHit() {
  auto& physics = context().Get<platform::PhysicsWorld>();
  const platform::Vec2 now = transform().position().xy();
  const platform::Vec2 delta = now - lastPos_;
  const float d = delta.Length();
  std::optional<platform::RaycastHit> hit;
  if (d > 1e-6f) {
    hit =
        hitRadius > 0 ? physics.CircleCast(lastPos_, hitRadius, delta / d, d) : physics.Raycast(lastPos_, delta / d, d);
  } else if (platform::Collider* c = physics.OverlapCircle(now, hitRadius > 0 ? hitRadius : 0.001f)) {
    // Standing still (a stopped projectile): whatever moves into it.
    platform::RaycastHit h;
    h.collider = c;
    h.point = now;
    hit = h;
  }
  if (!shot_) {
    if (!hit || !hit->collider) return;
    if (hit->collider->CompareTag("Player") && SameParticipant(CharacterOf(*hit->collider), owner.get())) return;
    shot_ = true;
  }
  if (!hit || !hit->collider || destroyNow_) return;
  platform::Collider& c = *hit->collider;
  if (c.CompareTag("Pickup") || c.CompareTag("Portal")) return;
  const platform::Vec3 at{hit->point.x, hit->point.y, 0};
  if (explosionRadius > 0) {
    if (thisIsMine_) Explode();
    ShowEffect(EffectKind::Explosion, explosionVFX, at, false);
    End();
    return;
  }
  if (c.CompareTag("Player")) {
    PlayerController* victim = CharacterOf(c);
    if (!victim) {
      ObstacleHit(*hit);
      return;
    }
    if (SameParticipant(victim, owner.get())) return;
    if (victim->invulnerable()) {
      ShowEffect(EffectKind::ShieldHit, shieldHitVFX, at, false);
      End();
      return;
    }
    if (thisIsMine_ && owner) victim->ApplyDamage(owner->playerID, weaponId, true);
    ShowEffect(EffectKind::BodyHit, bodyHitVFX, at, false);
    End();
    return;
  }
  ObstacleHit(*hit);
}

void Projectile::ObstacleHit(const platform::RaycastHit& hit) {
  ShowEffect(EffectKind::ObstacleHit, obstacleHitVFX, {hit.point.x, hit.point.y, 0}, true);
  End();
}

void Projectile::Explode() {
  GameManager* gm = GameManager::instance(context());
  auto& physics = context().Get<platform::PhysicsWorld>();
  const platform::Vec2 centre = transform().position().xy();
  for (platform::Collider* c : physics.OverlapCircleAll(centre, explosionRadius)) {
    if (!c || !c->CompareTag("Player")) continue;
    PlayerController* victim = c->GetComponent<PlayerController>();
    if (!victim) continue;
    // Compares participants, not owning clients as the grenade does, so a bot's blast can hurt
    // other bots while hurting oneself is off.
    if (SameParticipant(victim, owner.get()) && !(gm && gm->allowHurtingSelf)) continue;
    if (victim->invulnerable() || victim->isDead) continue;
    const float dist = BlastHitDistance(physics, centre, explosionRadius, victim->gameObject());
    // The circle found the victim, but the ray toward its position met none of its colliders
    // within the radius.
    if (dist < 0) continue;
    const int base = WeaponDamage(*victim, weaponId);
    if (owner) victim->ApplyDamage(owner->playerID, ExplosionDamage(dist, explosionRadius, base), false);
  }
}

}  // namespace Morvet
