#include "sim/combat/MeleeWeaponController.h"

#include "net/Protocol.h"
#include "network/NetworkView.h"
#include "platform/core/Context.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/CombatEvents.h"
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
    auto& physics = context().Get<platform::PhysicsWorld>();
    for (platform::Collider* c : physics.OverlapBoxAll(BoxCentre(s), attackRange)) {
      if (!c || !c->CompareTag("Player")) continue;
      PlayerController* victim = c->GetComponent<PlayerController>();
      if (!victim) continue;
      if (player && victim->playerID() == player->playerID()) continue;
      if (victim->invulnerable()) continue;
      const int from = player && player->playerInstance ? player->playerInstance->playerID : 0;
      victim->ApplyDamage(from, damage, false, net::Target::AllViaServer);
      CombatEvents::Of(context()).effect.Raise({EffectKind::BodyHit, "BodyHit", victim->transform().position()});
    }
  }
  swinging_ = true;
  CancelInvoke("EndSwing");
  Invoke("EndSwing", swingTime, [this] { swinging_ = false; });
  swung.Raise();
}

void MeleeWeaponController::Update() { isAttacking = swinging_; }

}  // namespace Morvet
