#include "sim/items/Pickup.h"

#include "network/Network.h"
#include "network/NetworkView.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/CombatEvents.h"
#include "sim/combat/RpcArgs.h"
#include "sim/items/ItemSpawner.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"

namespace Morvet {

bool ReadPickupData(const net::Values& data, std::int32_t (&out)[3], std::size_t listSize, std::size_t pointCount,
                    const char* what) {
  if (!ReadArgs(data, what, out[0], out[1], out[2])) return false;
  // ReadArgs has already filled the output, so a range failure leaves the bad indexes there. With
  // 5 items and 3 points, {4, -1, 2} passes and {5, -1, 2} fails.
  const bool ok = out[0] >= 0 && static_cast<std::size_t>(out[0]) < listSize && out[1] >= -1 &&
                  out[1] < static_cast<int>(pointCount) && out[2] >= 0 && out[2] < static_cast<int>(pointCount);
  if (!ok) platform::log::Warn(what, ": indexes out of range for this map; the pickup stays inert");
  return ok;
}

void Pickup::Awake() {
  gm_ = GameManager::instance(context());
  view_ = GetComponent<platform::NetworkView>();
  if (platform::NetworkView* v = view_.Get())
    calls::Picked.Handle(*v, *this, [this](const platform::RpcInfo&) {
      Take();
      Decided();
    });
  const GameMap* map = gm_ ? gm_->getActiveMap() : nullptr;
  if (!map || !view_) return;
  valid_ = ResolveItem(*map);
  // Every client records which point the pickup occupies, not only the
  // client that made it: a new master client then takes the points over as
  // they are instead of filling them a second time.
  if (ItemSpawner* spawner = gm_->itemSpawner.Get(); spawner && data_[2] >= 0) Announce(*spawner);
}

void Pickup::Update() {
  if (platform::GameObject* shown = item.Get(); shown && shown->activeSelf() != allowPickup_)
    shown->SetActive(allowPickup_);
  // Taken, but the master client that decided it left before removing it
  // (its own "Picked" came back too late): the new master client removes it,
  // so that its spawn point fills again.
  if (decided_ && !removed_)
    if (GameManager* gm = gm_.Get(); gm && gm->IsMasterClient()) Remove();
}

void Pickup::Remove() {
  if (removed_) return;
  removed_ = true;
  context().Get<platform::Network>().Destroy(&gameObject());
}

void Pickup::OnTriggerEnter(platform::Collider& other) {
  if (!allowPickup_ || !valid_ || !other.CompareTag("Player")) return;
  PlayerController* pc = other.GetComponent<PlayerController>();
  if (!pc) return;
  // Only the master client's view of a touch takes the item. Another client
  // waits for its decision ("Picked"): a touch the master client did not see
  // leaves the item lying here as it lies for everyone else.
  // Nor once the match's result has gone out: every client has then seen
  // all that was taken.
  GameManager* gm = gm_.Get();
  if (!gm || !gm->IsMasterClient() || gm->ScoringClosed()) return;
  Take();
  GiveTo(*pc);
}

void Pickup::Decided() {
  decided_ = true;
  CombatEvents::Of(context()).pickupTaken.Raise({KindName(), itemId_, data_[2]});
  Picked();
}

void Pickup::Take() {
  if (!allowPickup_) return;
  allowPickup_ = false;
  CombatEvents::Of(context()).effect.Raise({EffectKind::PickupTaken, PickUpEffect(), transform().position()});
}

}  // namespace Morvet
