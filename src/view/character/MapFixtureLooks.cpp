#include "view/character/MapFixtureLooks.h"

#include "content/ContentSprites.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/JumpPad.h"
#include "sim/character/Portal.h"
#include "sim/map/GameMap.h"
#include "view/character/LooksListener.h"

namespace Morvet {

using platform::GameObject;

namespace {

GameObject* Graphic(GameObject& parent, const char* name, const char* sprite, platform::Color tint) {
  GameObject* g = parent.world().CreateObject(name, &parent.transform());
  auto* r = g->AddComponent<platform::SpriteRenderer>();
  r->sprite = platform::Sprite{ContentSprites::Of(parent.context()).File(sprite), 100, {0.5f, 0.5f}, {}};
  r->color = tint;
  return g;
}

}  // namespace

void DressMapFixtures(GameMap& map) {
  LooksListener::Ensure(map.context());
  for (auto& slot : map.portals) {
    GameObject* o = slot.object.Get();
    const Portal* portal = o ? o->GetComponent<Portal>() : nullptr;
    if (!portal) continue;
    GameObject* normal = Graphic(*o, "Normal", "effects/portal_0", platform::Color::White());
    GameObject* exitOnly = Graphic(*o, "ExitOnly", "effects/portal_0", {0.6f, 0.6f, 0.6f, 0.8f});
    normal->SetActive(!portal->exit.empty());
    exitOnly->SetActive(portal->exit.empty());
  }
  for (auto& slot : map.jumpPads) {
    GameObject* o = slot.object.Get();
    if (!o || !o->GetComponent<JumpPad>()) continue;
    o->AddComponent<platform::AudioSource>();
    Graphic(*o, "Pad", "effects/jump_pad_idle", platform::Color::White());
  }
}

}  // namespace Morvet
