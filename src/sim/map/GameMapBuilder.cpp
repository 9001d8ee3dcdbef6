#include "sim/map/GameMapBuilder.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "sim/data/Helper.h"
#include "sim/map/MapCatalog.h"

namespace Morvet {

using platform::GameObject;
using platform::Transform;
using platform::Vec2;
using platform::Vec3;

namespace {

GameObject* Child(platform::World& world, Transform& parent, const std::string& name, Vec3 localPosition = {}) {
  GameObject* o = world.CreateObject(name, &parent);
  o->transform().localPosition = localPosition;
  return o;
}

std::string NameOr(const std::string& name, const char* prefix, std::size_t index) {
  return name.empty() ? prefix + std::to_string(index + 1) : name;
}

// Centre of the box around a set of points.
Vec2 Middle(const std::vector<Vec2>& points) {
  Vec2 lo = points.front(), hi = points.front();
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return (lo + hi) * 0.5f;
}

std::vector<Vec2> RelativeTo(const std::vector<Vec2>& points, Vec2 origin) {
  std::vector<Vec2> out;
  for (Vec2 p : points) out.push_back(p - origin);
  return out;
}

// Static ground: shapes on the object's own static body, in its local space.
void AddSolidCollider(GameObject& o, const SolidShape& s, Vec2 at) {
  switch (s.kind) {
    case SolidShape::Kind::Box: o.AddComponent<platform::BoxCollider2D>(s.box.max - s.box.min); break;
    case SolidShape::Kind::Polygon: o.AddComponent<platform::PolygonCollider2D>(RelativeTo(s.points, at)); break;
    case SolidShape::Kind::Chain: o.AddComponent<platform::EdgeCollider2D>(RelativeTo(s.points, at), s.loop); break;
  }
}

void AddTrigger(GameObject& o, Vec2 halfSize) {
  o.AddComponent<platform::BoxCollider2D>(halfSize * 2.0f)->SetTrigger(true);
}

}  // namespace

GameMap* BuildGameMap(platform::World& world, const GameMapData& data, Transform* parent, bool active) {
  platform::World::ConstructionScope building(world);
  GameObject* root = world.CreateObject(data.displayName, parent);
  auto* map = root->AddComponent<GameMap>();
  Transform& t = root->transform();

  map->displayName = data.displayName;
  map->spawnableWeapons = data.spawnableWeapons;
  map->spawnablePowerUps = data.spawnablePowerUps;
  map->deadZoneVFX = data.deadZoneVFX;
  map->bounds = data.bounds;
  map->boundOffset = data.boundOffset;
  map->deadZone = data.deadZone;

  GameObject* ground = Child(world, t, "Ground");
  map->ground = ground;
  for (std::size_t i = 0; i < data.solids.size(); ++i) {
    const SolidShape& s = data.solids[i];
    Vec2 at = s.kind == SolidShape::Kind::Box ? s.box.Center() : Middle(s.points);
    AddSolidCollider(*Child(world, ground->transform(), NameOr(s.name, "Solid", i), at), s, at);
  }

  GameObject* players = Child(world, t, "PlayerSpawnPoints");
  for (std::size_t i = 0; i < data.playerSpawnPoints.size(); ++i)
    map->playerSpawnPoints.emplace_back(
        Child(world, players->transform(), "PlayerSpawn" + std::to_string(i + 1), data.playerSpawnPoints[i]));

  GameObject* weapons = Child(world, t, "WeaponSpawnPoints");
  for (std::size_t i = 0; i < data.weaponSpawnPoints.size(); ++i) {
    const WeaponSpawnData& w = data.weaponSpawnPoints[i];
    GameObject* o = Child(world, weapons->transform(), NameOr(w.name, "WeaponSpawn", i), w.position);
    map->weaponSpawnPoints.push_back({o, w.onlySpawnThisHere});
  }

  GameObject* powerUps = Child(world, t, "PowerUpSpawnPoints");
  for (std::size_t i = 0; i < data.powerUpSpawnPoints.size(); ++i) {
    const PowerUpSpawnData& p = data.powerUpSpawnPoints[i];
    GameObject* o = Child(world, powerUps->transform(), NameOr(p.name, "PowerUpSpawn", i), p.position);
    map->powerUpSpawnPoints.push_back({o, p.onlySpawnThisHere});
  }

  GameObject* portals = Child(world, t, "Portals");
  for (const PortalData& p : data.portals) {
    GameObject* o = Child(world, portals->transform(), p.name, p.position);
    o->tag = "Portal";
    AddTrigger(*o, p.halfSize);
    map->portals.push_back({o, p});
  }

  GameObject* pads = Child(world, t, "JumpPads");
  for (std::size_t i = 0; i < data.jumpPads.size(); ++i) {
    const JumpPadData& p = data.jumpPads[i];
    GameObject* o = Child(world, pads->transform(), NameOr(p.name, "JumpPad", i), p.position);
    o->tag = "JumpPad";
    AddTrigger(*o, p.halfSize);
    map->jumpPads.push_back({o, p});
  }

  AddTrigger(*Child(world, t, "DeadZone", data.deadZone.Center()), data.deadZone.HalfSize());
  if (!active) root->SetActive(false);
  return map;
}

std::vector<GameMap*> BuildCatalogMaps(platform::World& world, const platform::Resources& resources,
                                       const MapCatalog& catalog, Transform* parent) {
  std::vector<GameMap*> maps;
  for (int i = 0; i < static_cast<int>(catalog.size()); ++i) {
    GameMapLoad load = catalog.LoadMap(resources, i);
    for (const std::string& error : load.errors) Helper::LogErrorFrom("GameMap", error);
    maps.push_back(load.ok() ? BuildGameMap(world, load.map, parent, /*active=*/false) : nullptr);
  }
  return maps;
}

}  // namespace Morvet
