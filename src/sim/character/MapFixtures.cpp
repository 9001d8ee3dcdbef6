#include "sim/character/MapFixtures.h"

#include <map>

#include "network/Network.h"
#include "network/NetworkView.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "sim/character/JumpPad.h"
#include "sim/character/Portal.h"
#include "sim/map/GameMap.h"
#include "sim/match/GameManager.h"

namespace Morvet {

using platform::GameObject;

void AttachMapFixtures(GameMap& map, int mapIndex) {
  std::map<std::string, Portal*> byName;
  std::vector<std::pair<Portal*, const PortalData*>> portals;
  for (auto& slot : map.portals) {
    GameObject* o = slot.object.Get();
    if (!o) continue;
    auto* p = o->AddComponent<Portal>();
    p->exitPoint = slot.data.exitPoint;
    byName[slot.data.name] = p;
    portals.push_back({p, &slot.data});
  }
  for (auto& [portal, data] : portals) {
    for (const std::string& name : data->exit) {
      auto it = byName.find(name);
      if (it == byName.end()) {
        platform::log::Error("GameMap: portal \"", data->name, "\" leads to \"", name, "\", which is not on the map");
        continue;
      }
      portal->exit.emplace_back(it->second);
    }
  }
  for (auto& slot : map.jumpPads) {
    GameObject* o = slot.object.Get();
    if (!o) continue;
    auto* pad = o->AddComponent<JumpPad>();
    pad->force = slot.data.force;
  }
  map.gameObject().AddComponent<MapFixtureSpawner>()->mapIndex = mapIndex;
}

void RegisterMapFixtureBlueprint(platform::World& world) {
  world.RegisterBlueprint(kMapFixtureBlueprint, [](platform::World& w) {
    GameObject* o = w.CreateObject("MapFixture");
    o->AddComponent<platform::NetworkView>();
    o->AddComponent<MapFixtureLink>();
    return o;
  });
}

void MapFixtureSpawner::Start() {
  auto& network = context().Get<platform::Network>();
  // Without this check every client would create its own set of network objects for the same
  // fixtures.
  if (!network.IsMasterClient()) return;
  GameMap* map = GetComponent<GameMap>();
  if (!map) return;
  auto spawn = [&](MapFixtureKind kind, int index, GameObject* fixture) {
    // A slot without an object is skipped but keeps its number: if portal 1 is empty, portal 2 is
    // still sent as 2, matching the slot lists on the other clients.
    if (!fixture) return;
    // Jump pad 2 on map 0, for example, is sent as 1, 0, 2.
    network.InstantiateRoomObject(kMapFixtureBlueprint, fixture->transform().position(), 0, 0,
                                  {std::int32_t{static_cast<int>(kind)}, std::int32_t{mapIndex}, std::int32_t{index}});
  };
  for (int i = 0; i < static_cast<int>(map->portals.size()); ++i)
    spawn(MapFixtureKind::Portal, i, map->portals[i].object.Get());
  for (int i = 0; i < static_cast<int>(map->jumpPads.size()); ++i)
    spawn(MapFixtureKind::JumpPad, i, map->jumpPads[i].object.Get());
}

void MapFixtureLink::Awake() {
  platform::NetworkView* view = GetComponent<platform::NetworkView>();
  // The reference keeps a temporary alive until the end of Awake, so the pointers taken from it
  // below stay valid.
  const net::Values& data = view ? view->instantiationData() : net::Values{};
  // Gives null when the value is absent or not a 32-bit integer, so malformed creation data is
  // caught by the check below.
  auto at = [&](std::size_t i) -> const std::int32_t* {
    return i < data.size() ? std::get_if<std::int32_t>(&data[i]) : nullptr;
  };
  const std::int32_t *kind = at(0), *mapIndex = at(1), *index = at(2);
  GameManager* gm = GameManager::instance(context());
  // The pointers are tested before they are read, and the map index before it is used on the list.
  // On failure the fixture simply stays unlinked.
  if (!view || !kind || !mapIndex || !index || !gm || *mapIndex < 0 || *mapIndex >= static_cast<int>(gm->maps.size()) ||
      !gm->maps[*mapIndex]) {
    platform::log::Warn("MapFixture: creation data does not name a fixture of this scene; ignored");
    return;
  }
  GameMap& map = *gm->maps[*mapIndex];
  GameObject* fixture = nullptr;
  // An unknown kind or an index out of range leaves fixture null, which ends in the warning below.
  if (*kind == static_cast<int>(MapFixtureKind::Portal) && *index >= 0 && *index < static_cast<int>(map.portals.size()))
    fixture = map.portals[*index].object.Get();
  if (*kind == static_cast<int>(MapFixtureKind::JumpPad) && *index >= 0 &&
      *index < static_cast<int>(map.jumpPads.size()))
    fixture = map.jumpPads[*index].object.Get();
  // Goes by the component actually found on the object, so a slot whose components were not
  // attached is reported too.
  if (Portal* p = fixture ? fixture->GetComponent<Portal>() : nullptr) {
    p->Link(*view);
  } else if (JumpPad* j = fixture ? fixture->GetComponent<JumpPad>() : nullptr) {
    j->Link(*view);
  } else {
    platform::log::Warn("MapFixture: no fixture ", *index, " of kind ", *kind, " on map ", *mapIndex, "; ignored");
  }
}

}  // namespace Morvet
