#pragma once
// One map as read from its Tiled JSON file, in world units (x right, y up,
// origin at the map's bottom-left corner): spawn points, portals, jump pads,
// the playing area, the dead zone and the solid ground. Plain data; the
// scene objects are made from it by BuildGameMap (GameMapBuilder.h).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Resources;
}

namespace Morvet {

// Weapon ids in the order of the weapon shop (shop index 0..7). Every map's
// spawnable weapons are exactly these, so a shop index is a map weapon code.
inline constexpr std::array<std::string_view, 8> kShopWeaponIds = {
    "pistol", "revolver", "m16", "rocket_launcher", "shotgun", "smg", "sniper_rifle", "ak47"};

// An axis-aligned rectangle in world units.
struct MapRect {
  platform::Vec2 min, max;
  platform::Vec2 Center() const { return (min + max) * 0.5f; }
  platform::Vec2 HalfSize() const { return (max - min) * 0.5f; }
  bool Contains(platform::Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A piece of solid ground.
struct SolidShape {
  enum class Kind { Box, Polygon, Chain };
  Kind kind = Kind::Box;
  std::string name;
  MapRect box;                         // Box
  std::vector<platform::Vec2> points;  // Polygon: a simple counter-clockwise outline; Chain: 2 or more points
  bool loop = false;                   // Chain: closed (a polyline drawn back to its start)
};

struct WeaponSpawnData {
  std::string name;
  platform::Vec3 position;
  int onlySpawnThisHere = -1;  // index into spawnableWeapons, -1: any weapon
};

struct PowerUpSpawnData {
  std::string name;
  platform::Vec3 position;
  int onlySpawnThisHere = -1;  // index into spawnablePowerUps, -1: any power-up
};

struct PortalData {
  std::string name;
  platform::Vec3 position;        // centre of the trigger area
  platform::Vec2 halfSize;        // of the trigger area
  std::vector<std::string> exit;  // names of the destination portals; empty: exit only
  platform::Vec3 exitPoint;       // offset from position where arrivals are placed
};

struct JumpPadData {
  std::string name;
  platform::Vec3 position;  // centre of the trigger area
  platform::Vec2 halfSize;
  float force = 0;  // vertical velocity given
};

struct GameMapData {
  std::string file;         // as given to the parser, for messages
  std::string displayName;  // "displayName" map property, else the file name
  float pixelsPerUnit = 32;
  platform::Vec2 size;  // the whole map in world units
  std::vector<platform::Vec3> playerSpawnPoints;
  std::vector<WeaponSpawnData> weaponSpawnPoints;
  std::vector<PowerUpSpawnData> powerUpSpawnPoints;
  std::vector<std::string> spawnableWeapons;   // weapon ids, shop order
  std::vector<std::string> spawnablePowerUps;  // power-up ids
  std::string deadZoneVFX;                     // blueprint name; empty: none
  platform::Vec2 bounds;                       // half extents of the playing area
  platform::Vec2 boundOffset;                  // centre of the playing area
  MapRect deadZone;                            // falling into it kills
  std::vector<SolidShape> solids;
  std::vector<PortalData> portals;
  std::vector<JumpPadData> jumpPads;

  // Index of the portal with that name, or -1.
  int FindPortal(std::string_view name) const;
};

// A map and the problems found reading it. Each error names the file and,
// where it applies, the layer and object. The map is usable only when ok().
struct GameMapLoad {
  GameMapData map;
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// Reads and checks a map from Tiled JSON text; `file` names it in errors.
GameMapLoad ParseGameMap(std::string_view json, std::string_view file);
// Reads and checks the map at a content path such as "maps/foundry.tmj".
GameMapLoad LoadGameMap(const platform::Resources& resources, std::string_view path);

}  // namespace Morvet
