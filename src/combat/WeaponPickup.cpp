/*
 * Checks a weapon pickup's creation data against the active map, shows the matching weapon and
 * turns a player's touch into network messages. Awake resolves the three ints to catalogue data; a
 * pickup that fails there ignores touches. Update keeps the graphic in step with the flag that
 * OnTriggerEnter clears. A touch is handled locally first, but the master client alone sends the
 * grab and removes the object.
 */
#include "combat/WeaponPickup.h"

#include "combat/CombatData.h"
#include "combat/ItemSpawner.h"
#include "combat/RpcArgs.h"
#include "match/GameManager.h"
#include "net/Protocol.h"
#include "platform/core/Context.h"
#include "platform/network/Network.h"
#include "platform/network/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/SpriteRenderer.h"
#include "player/PlayerController.h"

namespace Morvet {

// Reads the three ints of a pickup's creation data and checks the indexes
// against the active map; false (logged) when they do not fit.
bool ReadPickupData(const net::Values& data, std::int32_t (&out)[3], std::size_t listSize, std::size_t pointCount,
                    const char* what) {
  if (!ReadArgs(data, what, out[0], out[1], out[2])) return false;
  // -1 is allowed for the fixed point but not for the spawn point. With 4 weapons and 6 points,
  // {3, -1, 5} passes and {4, -1, 5} fails; an empty list fails for every index.
  const bool ok = out[0] >= 0 && static_cast<std::size_t>(out[0]) < listSize && out[1] >= -1 &&
                  out[1] < static_cast<int>(pointCount) && out[2] >= 0 && out[2] < static_cast<int>(pointCount);
  if (!ok) platform::log::Warn(what, ": indexes out of range for this map; the pickup stays inert");
  return ok;
}

void WeaponPickup::Awake() {
  gm_ = GameManager::instance(context());
  view_ = GetComponent<platform::NetworkView>();
  if (platform::NetworkView* v = view_.Get())
    v->RegisterRpc(*this, "Picked", [this](const net::Values&, const platform::RpcInfo&) { Picked(); });
  GameMap* map = gm_ ? gm_->getActiveMap() : nullptr;
  if (!map || !view_) return;
  valid_ = ReadPickupData(view_->instantiationData(), data_, map->spawnableWeapons.size(),
                          map->weaponSpawnPoints.size(), "weapon pickup creation data");
  if (!valid_) return;
  const std::string id = PickupItemId(map->spawnableWeapons, map->weaponSpawnPoints, data_);
  itemHandled_ = CombatCatalog::Of(context()).FindWeapon(id);
  if (!itemHandled_) {
    platform::log::Warn("weapon pickup: no weapon data for \"", id, "\"");
    // An inert pickup ignores touches, so no grab is sent for an item without data.
    valid_ = false;
    return;
  }
  if (platform::SpriteRenderer* r = itemGraphic.Get()) r->sprite.path = itemHandled_->sprite;
}

void WeaponPickup::Update() {
  if (platform::SpriteRenderer* r = itemGraphic.Get(); r && r->gameObject().activeSelf() != allowPickup_)
    r->gameObject().SetActive(allowPickup_);
}

void WeaponPickup::OnTriggerEnter(platform::Collider& other) {
  if (!allowPickup_ || !valid_ || !other.CompareTag("Player")) return;
  PlayerController* pc = other.GetComponent<PlayerController>();
  if (!pc) return;
  // Cleared before the master check, so other clients also ignore a second touch and hide the
  // graphic at the next Update.
  allowPickup_ = false;
  if (!pickUpEffect.empty()) world().Instantiate(pickUpEffect, transform().position());
  GameManager* gm = gm_.Get();
  if (!gm || !gm->IsMasterClient()) return;
  // The grab goes through the touching player's view and carries the same index pair that
  // PickupItemId resolves.
  if (auto* target = pc->GetComponent<platform::NetworkView>())
    target->Rpc("GrabWeapon", net::Target::AllViaServer, {std::int32_t{data_[0]}, std::int32_t{data_[1]}});
  // "Picked" for everyone: here at once, since the object goes right after.
  if (platform::NetworkView* v = view_.Get()) v->Rpc("Picked", net::Target::Others);
  // Others leaves out the sender, so the master client reschedules the spawn point itself, before
  // the object is destroyed.
  Picked();
  context().Get<platform::Network>().Destroy(&gameObject());
}

void WeaponPickup::Picked() {
  GameManager* gm = gm_.Get();
  if (ItemSpawner* spawner = gm ? gm->itemSpawner.Get() : nullptr) spawner->WeaponPickedUp(data_[2]);
}

}  // namespace Morvet
