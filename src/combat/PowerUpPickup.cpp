/*
 * Lets a player's character take a power-up from the map. Awake turns the object's creation data
 * into a power-up record and its icon. On contact each client hides the item and plays the effect
 * by itself, but only the master client sends the remote calls: one grants the power-up to the
 * character, the other comes back here as Picked, which informs the spawner and has the master
 * destroy the object.
 */
#include "combat/PowerUpPickup.h"

#include "combat/CombatData.h"
#include "combat/ItemSpawner.h"
#include "combat/WeaponPickup.h"
#include "match/GameManager.h"
#include "net/Protocol.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/network/Network.h"
#include "platform/network/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/SpriteRenderer.h"
#include "player/PlayerController.h"

namespace Morvet {

void PowerUpPickup::Awake() {
  gm_ = GameManager::instance(context());
  view_ = GetComponent<platform::NetworkView>();
  // Registered ahead of the early returns, so the call has a handler even when the creation data
  // turns out to be unusable.
  if (platform::NetworkView* v = view_.Get())
    v->RegisterRpc(*this, "Picked", [this](const net::Values&, const platform::RpcInfo&) { Picked(); });
  GameMap* map = gm_ ? gm_->getActiveMap() : nullptr;
  if (!map || !view_) return;
  valid_ = ReadPickupData(view_->instantiationData(), data_, map->spawnablePowerUps.size(),
                          map->powerUpSpawnPoints.size(), "power-up pickup creation data");
  if (!valid_) return;
  const std::string id = PickupItemId(map->spawnablePowerUps, map->powerUpSpawnPoints, data_);
  itemHandled_ = CombatCatalog::Of(context()).FindPowerUp(id);
  if (!itemHandled_) {
    platform::log::Warn("power-up pickup: no power-up data for \"", id, "\"");
    // Contact handling reads itemHandled_ without a null check and relies on valid_ being false
    // here.
    valid_ = false;
    return;
  }
  if (platform::SpriteRenderer* r = itemGraphic.Get()) r->sprite.path = itemHandled_->icon;
}

void PowerUpPickup::Update() {
  if (platform::SpriteRenderer* r = itemGraphic.Get(); r && r->gameObject().activeSelf() != allowPickup_)
    r->gameObject().SetActive(allowPickup_);
}

void PowerUpPickup::OnTriggerEnter(platform::Collider& other) {
  if (!allowPickup_ || !valid_ || !other.CompareTag("Player")) return;
  PlayerController* pc = other.GetComponent<PlayerController>();
  if (!pc) return;
  // Cleared before anything else happens, so a second character touching the item gets nothing.
  // The graphic follows in the next Update.
  allowPickup_ = false;
  if (!itemHandled_->pickUpEffect.empty()) world().Instantiate(itemHandled_->pickUpEffect, transform().position());
  GameManager* gm = gm_.Get();
  // Other clients stop after the local effect; if each sent the calls, one contact would grant the
  // power-up several times.
  if (!gm || !gm->IsMasterClient()) return;
  if (auto* target = pc->GetComponent<platform::NetworkView>())
    target->Rpc("ReceivePowerUp", net::Target::AllViaServer, {std::int32_t{data_[0]}, std::int32_t{data_[1]}});
  if (platform::NetworkView* v = view_.Get()) v->Rpc("Picked", net::Target::AllViaServer);
}

void PowerUpPickup::Picked() {
  GameManager* gm = gm_.Get();
  if (ItemSpawner* spawner = gm ? gm->itemSpawner.Get() : nullptr) spawner->PowerUpPickedUp(data_[2]);
  if (gm && gm->IsMasterClient()) context().Get<platform::Network>().Destroy(&gameObject());
}

}  // namespace Morvet
