#pragma once
// One map of the match scene, on the root object of the map's scene objects.
// The match manager activates one map; spawning, pickups, the camera and the
// projectiles read its spawn points, spawnable items and playing area.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "sim/map/GameMapData.h"

namespace Morvet {

class GameMap : public platform::Component {
 public:
  struct WeaponSpawnPoint {
    platform::Ref<platform::GameObject> point;
    int onlySpawnThisHere = -1;  // index into spawnableWeapons, -1: any weapon
  };
  struct PowerUpSpawnPoint {
    platform::Ref<platform::GameObject> point;
    int onlySpawnThisHere = -1;  // index into spawnablePowerUps, -1: any power-up
  };
  // A placed portal or jump pad: its trigger object and the map's values for it.
  struct PortalSlot {
    platform::Ref<platform::GameObject> object;
    PortalData data;
  };
  struct JumpPadSlot {
    platform::Ref<platform::GameObject> object;
    JumpPadData data;
  };

  // The parent of the map's solid ground, walls and platforms.
  platform::Ref<platform::GameObject> ground;
  std::vector<platform::Ref<platform::GameObject>> playerSpawnPoints;
  std::vector<WeaponSpawnPoint> weaponSpawnPoints;
  std::vector<PowerUpSpawnPoint> powerUpSpawnPoints;
  // Weapon ids in shop order: a weapon code of 0 or more indexes this list.
  std::vector<std::string> spawnableWeapons;
  std::vector<std::string> spawnablePowerUps;
  std::string deadZoneVFX;     // blueprint name of the fall effect; empty: none
  platform::Vec2 bounds;       // half extents of the playing area
  platform::Vec2 boundOffset;  // centre of the playing area

  std::string displayName;
  MapRect deadZone;
  std::vector<PortalSlot> portals;
  std::vector<JumpPadSlot> jumpPads;

  // Position of player spawn point i (the origin when it is gone).
  platform::Vec3 PlayerSpawnPosition(int i) const;
  // Inside the playing area, edges included.
  bool InBounds(platform::Vec2 p) const;
  bool InDeadZone(platform::Vec2 p) const { return deadZone.Contains(p); }
};

}  // namespace Morvet
