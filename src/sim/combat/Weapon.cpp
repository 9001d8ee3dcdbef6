#include "sim/combat/Weapon.h"

#include <algorithm>

#include "content/ContentSounds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Projectile.h"
#include "sim/match/GameManager.h"

namespace Morvet {

std::string WeaponBlueprintName(const std::string& weaponId) { return "Weapon/" + weaponId; }

void Weapon::OnEnable() {
  if (platform::GameObject* flash = muzzleFlash.Get()) flash->SetActive(false);
}

void Weapon::Start() {
  curAmmo = stats.ammo;
  curFR = 1;
}

// With n = 3 and spread = 15 each slice is 10 degrees wide, giving -10, 0 and 10; a single
// projectile gets 0.
float Weapon::SpreadOffset(int i, int n, float spread) {
  if (n < 1) return 0;
  return (static_cast<float>(i) + 0.5f) * (2 * spread / static_cast<float>(n)) - spread;
}

void Weapon::PlayRandom(const std::vector<std::string>& clips) {
  if (clips.empty()) return;
  PlayerController* pc = owner.Get();
  platform::AudioSource* source = pc ? pc->GetComponent<platform::AudioSource>() : nullptr;
  if (!source) return;
  const int pick = context().random().RangeExclusive(0, static_cast<int>(clips.size()));
  source->PlayOneShot(ContentSounds::Of(context()).Clip(clips[static_cast<std::size_t>(pick)]));
}

void Weapon::Update() {
  const float dt = time().deltaTime;
  PlayerController* pc = owner.Get();
  GameManager* gm = GameManager::instance(context());
  const bool menuShown = gm && gm->ui() && gm->ui()->isMenuShown();
  if (pc && gm && !gm->isGameOver && !menuShown && pc->isMine()) {
    // A shot empties the gauge and anything past 1 is dropped, so shots fall on whole frames: at 5
    // per second and 0.05 s frames it gains 0.25 a frame and fires on every fourth.
    if (curFR < 1) curFR += dt * stats.rateOfFire;
    if (pc->shooting && curFR >= 1) {
      curFR = 0;
      if (curAmmo >= 1) {
        pc->OwnerShootCommand();
      } else {
        curAmmo = 0;
        if (!doneDrySound_) {
          PlayRandom(stats.dry);
          doneDrySound_ = true;
        }
      }
    }
    if (!pc->shooting) {
      // Shoot lowers the count with no floor, so it may be negative by the time the trigger is
      // released.
      if (curAmmo < 0) curAmmo = 0;
      doneDrySound_ = false;
    }
  }
  // Kickback recovery, on every client.
  platform::Vec3& local = transform().localPosition;
  // The cap at 1 makes a frame of 1/16 s or longer land exactly at rest instead of overshooting.
  local = platform::Vec3::Lerp(local, {}, std::min(1.0f, dt * 16));
}

void Weapon::Shoot() {
  --curAmmo;
  PlayRandom(stats.shoot);
  PlayerController* pc = owner.Get();
  GameManager* gm = GameManager::instance(context());
  ObjectPooler* pooler = gm ? gm->pooler.Get() : nullptr;
  if (pooler) {
    const platform::Vec3 muzzle = shootPoint ? shootPoint->transform().position() : transform().position();
    const float rot = transform().rotation();
    const int xDir = pc && pc->transform().localScale.x < 0 ? -1 : 1;
    const int n = stats.numberOfProjectilesPerShot;
    for (int i = 0; i < n; ++i) {
      platform::GameObject* obj = pooler->Spawn(stats.projectile, muzzle, rot);
      Projectile* p = obj ? obj->GetComponent<Projectile>() : nullptr;
      if (!p) continue;
      p->Reset(stats.projectileSpeed, stats.projectileAcceleration, xDir, stats.projectileLifetime, false,
               pc ? pc->playerInstance : nullptr, pc ? pc->lastWeaponId : 0, pooler);
      p->RefreshLastPos();
      obj->transform().localRotation += SpreadOffset(i, n, stats.spread);
    }
  }
  // Set, not added, so rapid shots do not push the weapon back further than one kickback.
  transform().localPosition = {-stats.kickbackAmount, 0, 0};
  if (platform::GameObject* flash = muzzleFlash.Get()) {
    // Switching off first restarts a flash still showing from the previous shot.
    flash->SetActive(false);
    flash->SetActive(true);
  }
}

}  // namespace Morvet
