/*
 * Performs one strike per Attack call: the driving client finds the characters in the box and
 * sends them Hurt, then each caller plays the animation, the weapon graphic and a sound. The
 * graphic's active state is the shared signal: Attack shows it, the EndSwing timer hides it, and
 * Update derives isAttacking from it.
 */
#include "sim/combat/MeleeWeaponController.h"

#include "content/ContentSounds.h"
#include "net/Protocol.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/network/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Animator.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/CombatData.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"

namespace Morvet {

// The facing shifts the centre half a range to either side: with x at 5 and a range of 1.1, facing
// left gives 5 - 0.55 = 4.45.
platform::Vec2 MeleeWeaponController::BoxCentre(float s) const {
  const platform::Vec3 p = transform().position();
  return {p.x + 0.5f * attackRange.x * s, p.y + attackRangeYOffset};
}

void MeleeWeaponController::Attack(bool mine, PlayerController* player) {
  ourPlayer_ = player;
  if (mine) {
    const float s = player ? player->transform().localScale.x : 1.0f;
    GameManager* gm = GameManager::instance(context());
    auto& physics = context().Get<platform::PhysicsWorld>();
    for (platform::Collider* c : physics.OverlapBoxAll(BoxCentre(s), attackRange)) {
      if (!c || !c->CompareTag("Player")) continue;
      PlayerController* victim = c->GetComponent<PlayerController>();
      if (!victim) continue;
      // The box can overlap the striker too, so it is left out by its id.
      if (player && victim->playerID() == player->playerID()) continue;
      if (victim->invulnerable()) continue;
      const int from = player && player->playerInstance ? player->playerInstance->playerID : 0;
      if (auto* view = victim->GetComponent<platform::NetworkView>())
        calls::Hurt.Send(*view, net::Target::All, from, damage, false);
      // Spawned only on the client that drives the striker, as the others skip this branch.
      if (ObjectPooler* pooler = gm ? gm->pooler.Get() : nullptr)
        pooler->Spawn("BodyHit", victim->transform().position());
    }
  }
  if (platform::Animator* a = animator.Get()) a->Play("MeleeAttack");
  if (platform::GameObject* g = weaponGraphic.Get()) {
    // The swing shows the melee weapon for a moment.
    g->SetActive(true);
    // Without this, the timer of an earlier swing would cut the new one short: swings at 0 and 0.1
    // with a swingTime of 0.2 hide the weapon at 0.3, not at 0.2.
    CancelInvoke("EndSwing");
    Invoke("EndSwing", swingTime, [this] {
      if (platform::GameObject* w = weaponGraphic.Get()) w->SetActive(false);
    });
  }
  if (platform::AudioSource* source = aus.Get(); source && !attackSFX.empty()) {
    // The upper bound is exclusive, so three sounds give 0 to 2; the emptiness test above keeps
    // the range valid.
    const int pick = context().random().RangeExclusive(0, static_cast<int>(attackSFX.size()));
    source->PlayOneShot(ContentSounds::Of(context()).Clip(attackSFX[static_cast<std::size_t>(pick)]));
  }
}

void MeleeWeaponController::Update() {
  const platform::GameObject* g = weaponGraphic.Get();
  isAttacking = g && g->activeSelf();
}

}  // namespace Morvet
