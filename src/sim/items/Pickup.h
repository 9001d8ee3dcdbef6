#pragma once
// An item lying at a spawn point: a network object made by the master client
// with creation data [random item index, fixed spawn point or -1, spawn
// point]. Every client holds its item out while it can be taken; the master
// client's view of a touch decides who takes it, and every client hides the
// item and shows the pick-up effect when that decision ("Picked") arrives. The kinds (weapon, power-up) say which item
// the data names and what taking it gives. The view dresses the "Item" object.
#include <cstdint>
#include <string>
#include <vector>

#include "net/Value.h"
#include "platform/core/Component.h"

namespace platform {
class NetworkView;
}  // namespace platform

namespace Morvet {

class GameManager;
class ItemSpawner;
class GameMap;
class PlayerController;

class Pickup : public platform::Component {
 public:
  // The item held out, shown while the pickup can be taken.
  platform::Ref<platform::GameObject> item;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;

  // Makes the pickup takeable again.
  void Allow() { allowPickup_ = true; }
  // "Picked" (every client): the spawn point's next attempt is one interval from now.
  virtual void Picked() = 0;
  // The kind's name in what a client reports it saw taken ("weapon", "powerUp").
  virtual const char* KindName() const = 0;

  bool allowPickup() const { return allowPickup_; }
  int spawnPoint() const { return data_[2]; }

 protected:
  // Finds the item the creation data names on `map`; false (logged) when it
  // does not fit, and the pickup stays inert.
  virtual bool ResolveItem(const GameMap& map) = 0;
  // The effect a touch shows; empty: none.
  virtual const std::string& PickUpEffect() const = 0;
  // Master client only: hands the item to the character that touched it.
  virtual void GiveTo(PlayerController& taker) = 0;
  // Enters this pickup in the spawner's record of its spawn point.
  virtual void Announce(ItemSpawner& spawner) = 0;
  // The master's decision has reached this client: tells who presents the
  // match which item went, then runs the kind's own step (Picked).
  void Decided();
  // Master client: removes the taken pickup from the room, once.
  void Remove();

  platform::Ref<GameManager> gm_;
  platform::Ref<platform::NetworkView> view_;
  std::int32_t data_[3] = {0, -1, -1};
  std::string itemId_;  // set by ResolveItem

 private:
  // Hides the item and shows the pick-up effect, once.
  void Take();

  bool allowPickup_ = true;
  bool valid_ = false;
  bool decided_ = false, removed_ = false;
};

// Reads a pickup's creation data [item index, fixed point or -1, point] and
// checks it against the map's list and spawn point counts (logged when not).
bool ReadPickupData(const net::Values& data, std::int32_t (&out)[3], std::size_t listSize, std::size_t pointCount,
                    const char* what);

// The item id a pickup carries: the list entry of its item index, or the
// spawn point's own fixed item when the data names a fixed point. `data`
// must have passed ReadPickupData against the same list and points.
template <class SpawnPoints>
std::string PickupItemId(const std::vector<std::string>& items, const SpawnPoints& points,
                         const std::int32_t (&data)[3]) {
  std::string id = items[static_cast<std::size_t>(data[0])];
  if (data[1] != -1) {
    const int fixed = points[static_cast<std::size_t>(data[1])].onlySpawnThisHere;
    if (fixed >= 0 && fixed < static_cast<int>(items.size())) id = items[static_cast<std::size_t>(fixed)];
  }
  return id;
}

}  // namespace Morvet
