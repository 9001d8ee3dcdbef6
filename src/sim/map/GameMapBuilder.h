#pragma once
// Makes the scene objects of a map from its data.
#include <vector>

#include "sim/map/GameMap.h"
#include "sim/map/GameMapData.h"

namespace platform {
class Resources;
class Transform;
class World;
}  // namespace platform

namespace Morvet {

// Creates the map under a new root object named after it and returns the
// root's GameMap. Children of the root: "Ground" (one static collider per
// solid shape, untagged), "PlayerSpawnPoints", "WeaponSpawnPoints",
// "PowerUpSpawnPoints", "Portals" (box triggers tagged "Portal"), "JumpPads"
// (box triggers tagged "JumpPad") and "DeadZone" (a box trigger). The root
// starts inactive when `active` is false (the match manager switches one on).
GameMap* BuildGameMap(platform::World& world, const GameMapData& data, platform::Transform* parent = nullptr,
                      bool active = true);

class MapCatalog;

// Builds every map of the catalogue, inactive, under `parent`, in catalogue
// order (the order the room property "map" indexes). A map that fails to load
// keeps its place as nullptr and its errors are logged.
std::vector<GameMap*> BuildCatalogMaps(platform::World& world, const platform::Resources& resources,
                                       const MapCatalog& catalog, platform::Transform* parent = nullptr);

}  // namespace Morvet
