#include "sim/items/ItemSpawner.h"

#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "sim/match/GameManager.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

void ItemSpawner::Start() {
  if (!gm) gm = GameManager::instance(context());
  Prepare();
}

// Does its work once; later calls return at once and the sizes stay fixed. The map may not be
// known yet in Start, so the other entry points call this too and give up while it returns false.
bool ItemSpawner::Prepare() {
  if (prepared_) return true;
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (!map) return false;
  // A time of 0 is already due once the network clock is at 0 or later, so the points fill without
  // a first wait.
  nextWeaponSpawnIn.assign(map->weaponSpawnPoints.size(), 0.0);
  currentWeaponSpawns.assign(map->weaponSpawnPoints.size(), nullptr);
  nextPowerUpSpawnIn.assign(map->powerUpSpawnPoints.size(), 0.0);
  currentPowerUpSpawns.assign(map->powerUpSpawnPoints.size(), nullptr);
  prepared_ = true;
  return true;
}

void ItemSpawner::Update() {
  GameManager* g = gm.Get();
  if (!g || !g->IsMasterClient() || !g->gameStarted || g->ScoringClosed() || !Prepare()) return;
  const double now = g->NetworkTime();
  for (std::size_t i = 0; i < nextWeaponSpawnIn.size(); ++i)
    if (now >= nextWeaponSpawnIn[i]) SpawnWeapon(static_cast<int>(i));
  for (std::size_t i = 0; i < nextPowerUpSpawnIn.size(); ++i)
    if (now >= nextPowerUpSpawnIn[i]) SpawnPowerUp(static_cast<int>(i));
}

namespace {

// Tries one spawn point: schedules the next attempt first, draws an item,
// and creates a pickup unless the point still holds one.
template <class Points>
void SpawnAt(ItemSpawner& spawner, GameManager& g, const Points& points, std::size_t listSize, int index,
             std::vector<platform::Ref<platform::GameObject>>& current, const std::string& blueprint) {
  const auto i = static_cast<std::size_t>(index);
  const int r = spawner.context().random().RangeExclusive(0, static_cast<int>(listSize));
  // The reference turns empty when the pickup is gone, which frees the point.
  if (current[i]) return;
  if (listSize == 0) return;
  const auto& point = points[i];
  const platform::Vec3 at = point.point ? point.point->transform().position() : platform::Vec3{};
  // The middle value tells PickupItemId to use the point's fixed item. A draw of 0 at point 4
  // gives {0, 4, 4} if that point has one, else {0, -1, 4}.
  net::Values data{std::int32_t{r}, std::int32_t{point.onlySpawnThisHere >= 0 ? index : -1}, std::int32_t{index}};
  current[i] = g.network().InstantiateRoomObject(blueprint, at, 0, 0, data);
}

}  // namespace

void ItemSpawner::SpawnWeapon(int index) {
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (!map || !Prepare() || index < 0 || index >= static_cast<int>(nextWeaponSpawnIn.size())) return;
  // Must come before the attempt: an occupied point would otherwise stay due and be tried again on
  // every update.
  MarkWhenToSpawnNextWeapon(index);
  SpawnAt(*this, *g, map->weaponSpawnPoints, map->spawnableWeapons.size(), index, currentWeaponSpawns,
          weaponPickupPrefab);
}

void ItemSpawner::SpawnPowerUp(int index) {
  GameManager* g = gm.Get();
  GameMap* map = g ? g->getActiveMap() : nullptr;
  if (!map || !Prepare() || index < 0 || index >= static_cast<int>(nextPowerUpSpawnIn.size())) return;
  MarkWhenToSpawnNextPowerUp(index);
  SpawnAt(*this, *g, map->powerUpSpawnPoints, map->spawnablePowerUps.size(), index, currentPowerUpSpawns,
          powerUpPickupPrefab);
}

void ItemSpawner::MarkWhenToSpawnNextWeapon(int index) {
  GameManager* g = gm.Get();
  if (!g || !Prepare() || index < 0 || index >= static_cast<int>(nextWeaponSpawnIn.size())) return;
  // Counts from now and replaces the earlier time: with the 10 second interval, a point scheduled
  // for 110 whose weapon is taken at 107 moves to 117.
  const double at = g->NetworkTime() + weaponSpawnTime;
  nextWeaponSpawnIn[static_cast<std::size_t>(index)] = at;
  if (g->IsMasterClient())
    if (net::Client* c = g->client()) c->SetRoomProperties({{RoomKeys::nextWeaponSpawn + std::to_string(index), at}});
}

void ItemSpawner::MarkWhenToSpawnNextPowerUp(int index) {
  GameManager* g = gm.Get();
  if (!g || !Prepare() || index < 0 || index >= static_cast<int>(nextPowerUpSpawnIn.size())) return;
  const double at = g->NetworkTime() + powerUpSpawnTime;
  nextPowerUpSpawnIn[static_cast<std::size_t>(index)] = at;
  // Other clients set just their own timer; the published time replaces it in
  // OnRoomPropertiesChanged.
  if (g->IsMasterClient())
    if (net::Client* c = g->client()) c->SetRoomProperties({{RoomKeys::nextPowerUpSpawn + std::to_string(index), at}});
}

namespace {

void Occupy(std::vector<platform::Ref<platform::GameObject>>& slots, int index, platform::GameObject& pickup,
            const char* kind) {
  if (index < 0 || index >= static_cast<int>(slots.size())) return;
  auto& slot = slots[static_cast<std::size_t>(index)];
  // Listing the same pickup again is harmless, which matters because both SpawnAt and the pickup's
  // own announcement enter it.
  if (slot && slot.Get() != &pickup) {
    platform::log::Warn("ItemSpawner: a second ", kind, " pickup at spawn point ", index,
                        "; the first one stays listed");
    return;
  }
  slot = &pickup;
}

}  // namespace

void ItemSpawner::WeaponPlaced(int index, platform::GameObject& pickup) {
  if (Prepare()) Occupy(currentWeaponSpawns, index, pickup, "weapon");
}

void ItemSpawner::PowerUpPlaced(int index, platform::GameObject& pickup) {
  if (Prepare()) Occupy(currentPowerUpSpawns, index, pickup, "power-up");
}

void ItemSpawner::OnRoomPropertiesChanged(const net::Properties& changed) {
  if (!Prepare()) return;
  // Looks up each known point rather than walking the changes, so keys for other room data are
  // passed over, as is a value that is not a double.
  for (std::size_t i = 0; i < nextWeaponSpawnIn.size(); ++i)
    if (auto it = changed.find(RoomKeys::nextWeaponSpawn + std::to_string(i)); it != changed.end())
      if (const double* v = std::get_if<double>(&it->second)) nextWeaponSpawnIn[i] = *v;
  for (std::size_t i = 0; i < nextPowerUpSpawnIn.size(); ++i)
    if (auto it = changed.find(RoomKeys::nextPowerUpSpawn + std::to_string(i)); it != changed.end())
      if (const double* v = std::get_if<double>(&it->second)) nextPowerUpSpawnIn[i] = *v;
}

}  // namespace Morvet
