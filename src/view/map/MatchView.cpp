#include "view/map/MatchView.h"

#include <algorithm>

#include "content/ContentSprites.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "sim/map/GameMap.h"
#include "sim/map/MapCatalog.h"
#include "view/map/MapArt.h"

namespace Morvet {

MatchView::MatchView(platform::Context& ctx) : ctx_(ctx), sprites_(&Morvet::ContentSprites::Of(ctx)) {
  ctx_.AddSubsystem(this);
}

MatchView::~MatchView() { ctx_.RemoveSubsystem(this); }

void MatchView::BeginFrame() {
  Dress();
  FrameWithStandIn();
}

void MatchView::Dress() {
  auto maps = ctx_.world().FindObjectsOfType<Morvet::GameMap>(true);
  std::erase_if(dressed_, [](const platform::Ref<GameMap>& m) { return !m.Get(); });
  auto isDressed = [&](const GameMap* m) {
    return std::any_of(dressed_.begin(), dressed_.end(), [&](const platform::Ref<GameMap>& d) { return d == m; });
  };
  if (std::all_of(maps.begin(), maps.end(), isDressed)) return;
  const auto& resources = ctx_.Get<platform::Resources>();
  Morvet::MapCatalog catalog = Morvet::MapCatalog::Load(resources);
  for (Morvet::GameMap* map : maps) {
    if (isDressed(map)) continue;
    dressed_.emplace_back(map);
    const auto& entries = catalog.entries();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Morvet::MapEntry& e) { return e.name == map->displayName; });
    if (it == entries.end()) continue;
    Morvet::GameMapLoad load = catalog.LoadMap(resources, static_cast<int>(it - entries.begin()));
    if (!load.ok()) continue;
    std::string theme = ThemeForMap(map->displayName);
    // The map root may sit anywhere; the art goes under it in map coordinates.
    BuildMapArt(ctx_.world(), load.map, *sprites_, theme, &map->transform());
    BuildMapBackgrounds(ctx_.world(), *sprites_, theme, &map->transform());
  }
}

void MatchView::FrameWithStandIn() {
  platform::Camera* own = standIn_.Get();
  bool other = false;
  for (platform::Camera* c : ctx_.world().FindObjectsOfType<platform::Camera>())
    other = other || (c != own && c->isActiveAndEnabled());
  Morvet::GameMap* active = ctx_.world().FindObjectOfType<Morvet::GameMap>();
  if (other || !active) {
    if (own) own->SetEnabled(false);
    return;
  }
  if (!own) {
    auto* o = ctx_.world().CreateObject("Stand-in Camera");
    own = o->AddComponent<platform::Camera>();
    standIn_ = own;
    platform::log::Info("arena: the scene has no camera; a stand-in frames the map");
  }
  own->SetEnabled(true);
  platform::Vec3 centre = active->transform().TransformPoint({active->boundOffset.x, active->boundOffset.y, 0});
  own->transform().SetPosition({centre.x, centre.y, -10});
  own->orthographicSize = std::max(4.0f, std::min(active->bounds.y, active->bounds.x / own->aspect()));
}

}  // namespace Morvet
