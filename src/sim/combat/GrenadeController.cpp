#include "sim/combat/GrenadeController.h"

#include "net/Protocol.h"
#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Blast.h"
#include "sim/combat/CombatEvents.h"
#include "sim/combat/Records.h"
#include "sim/combat/RpcArgs.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"
#include "sim/room/RoomKeys.h"
#include "sim/room/RoomRoles.h"
#include "sim/room/StateRecord.h"

namespace Morvet {

bool GrenadeController::IsOwner() const {
  const platform::NetworkView* v = view_.Get();
  return !v || v->isMine();
}

void GrenadeController::Awake() {
  view_ = GetComponent<platform::NetworkView>();
  if (platform::NetworkView* v = view_.Get()) {
    calls::CollisionSound.Handle(*v, *this, [this](const platform::RpcInfo&) { CollisionSound(); });
    calls::Explode.Handle(*v, *this, [this](const platform::RpcInfo&) { Explode(); });
    v->Observe(this);
  }
}

void GrenadeController::Start() {
  net::Vec2 impulse;
  std::int32_t thrower = 0;
  // With a temporary in one branch the expression yields a value, and the reference extends its
  // lifetime to the end of the method.
  const net::Values& data = view_ ? view_->instantiationData() : net::Values{};
  if (!ReadArgs(data, "grenade creation data", impulse, thrower)) return;
  // Only the owner pushes the body and arms the fuse; a copy doing the same would move against the
  // stream and announce a second explosion.
  if (IsOwner()) {
    if (platform::Rigidbody2D* body = rg.Get()) body->AddForce(ToVec2(impulse), platform::ForceMode::Impulse);
    Invoke("ExplodeCallFromOwner", delay, [this] { ExplodeCallFromOwner(); });
  }
  // Looked up on copies as well. Without a manager it stays null, and Explode then deals no
  // damage.
  if (GameManager* gm = GameManager::instance(context())) owner = RecordOf(*gm, thrower);
}

void GrenadeController::Update() {
  // Between two records a copy coasts at the last streamed velocity; with gravity on, it would
  // also fall by itself and jump back at the next record.
  if (!IsOwner())
    if (platform::Rigidbody2D* body = rg.Get()) body->SetGravityScale(0);
}

void GrenadeController::OnCollisionEnter(const platform::Collision& collision) {
  // Only the owner reports a bounce, so a contact gives one call to all clients instead of one
  // from each of them.
  if (!IsOwner() || exploded_ || !collision.collider) return;
  GameManager* gm = GameManager::instance(context());
  PlayerController* ours = gm ? gm->ourPlayer.Get() : nullptr;
  // Comparing roots also covers colliders on child objects of the character.
  if (ours && collision.collider->transform().root() == &ours->transform()) return;
  if (platform::NetworkView* v = view_.Get()) calls::CollisionSound.Send(*v, net::Target::All);
}

void GrenadeController::CollisionSound() { bounced.Raise(); }

void GrenadeController::ExplodeCallFromOwner() {
  // A view id of 0 is treated like having no view: the explosion stays local, and the removal in
  // Explode makes the same choice.
  if (platform::NetworkView* v = view_.Get(); v && v->viewId() != 0) calls::Explode.Send(*v, net::Target::All);
  else Explode();
}

void GrenadeController::Explode() {
  if (exploded_) return;
  exploded_ = true;
  const platform::Vec3 at = transform().position();
  CombatEvents::Of(context()).effect.Raise({EffectKind::Explosion, explosionEffect, {at.x, at.y, 0}});
  for (platform::Collider* c : gameObject().GetComponentsInChildren<platform::Collider>()) c->SetEnabled(false);
  if (platform::GameObject* g = graphic.Get()) g->SetActive(false);
  if (!IsOwner()) return RefereeBlast(at.xy());
  GameManager* gm = GameManager::instance(context());
  auto& physics = context().Get<platform::PhysicsWorld>();
  const platform::Vec2 centre = at.xy();
  for (platform::Collider* c : physics.OverlapCircleAll(centre, radius)) {
    if (!c || !c->CompareTag("Player")) continue;
    PlayerController* victim = c->GetComponent<PlayerController>();
    if (!victim) continue;
    // Only the thrower's own character is spared, and only with hurting-self off.
    if (SameParticipant(victim, owner.get()) && !(gm && gm->allowHurtingSelf)) continue;
    if (victim->invulnerable() || victim->isDead) continue;
    const float dist = BlastHitDistance(physics, centre, radius, victim->gameObject());
    if (dist < 0) continue;
    if (owner) victim->ApplyDamage(owner->playerID, BlastDamage(dist, radius, damage), false);
  }
  if (view_ && view_->viewId() != 0) context().Get<platform::Network>().Destroy(&gameObject());
  else world().Destroy(&gameObject());
}

void GrenadeController::RefereeBlast(platform::Vec2 at) {
  const net::Client* c = context().Get<platform::Network>().client();
  GameManager* gm = GameManager::instance(context());
  if (!c || !gm || !owner || !IsRefereeClient(*c)) return;
  if (!context().Get<ClaimLedger>().GrenadeBlast(owner->playerID, RefereeClock(context()), at))
    platform::log::Info("referee: a grenade of participant ", owner->playerID, " went off out of its throw's reach");
}

// The record: one byte saying which of position and velocity are wide
// (floats), then both (StateRecord.h).
void GrenadeController::OnStreamWrite(net::StreamWriter& out) {
  const record::Point pos = record::Quantise(transform().position().xy(), record::kPositionSteps);
  const record::Point vel = record::Quantise(rg ? rg->velocity() : platform::Vec2{}, record::kVelocitySteps);
  // Bit 0 marks a wide position and bit 1 a wide velocity, so a wide velocity alone gives 2.
  // OnStreamRead has to test the same bits and read in the same order.
  out.Write(static_cast<std::uint8_t>((pos.wide ? 1 : 0) | (vel.wide ? 2 : 0)));
  record::Write(out, pos);
  record::Write(out, vel);
}

void GrenadeController::OnStreamRead(net::StreamReader& in, double /*sentTime*/) {
  std::uint8_t wide = 0;
  platform::Vec2 pos, vel;
  // Everything is read into locals first, so a record that is cut short leaves the grenade where
  // it was.
  if (!in.Read(wide) || !record::Read(in, wide & 1, record::kPositionSteps, pos) ||
      !record::Read(in, wide & 2, record::kVelocitySteps, vel))
    return;
  if (platform::Rigidbody2D* body = rg.Get()) {
    body->SetPosition(pos);
    body->SetVelocity(vel);
  } else {
    transform().SetPosition(pos);
  }
}

}  // namespace Morvet
