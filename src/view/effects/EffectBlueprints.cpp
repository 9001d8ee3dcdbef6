#include "view/effects/EffectBlueprints.h"

#include <string>

#include "content/ContentSprites.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "sim/combat/AutoDestroy.h"
#include "sim/combat/ObjectPooler.h"
#include "view/effects/DamagePopup.h"
#include "view/effects/EffectPlayer.h"

namespace Morvet {

namespace {

struct EffectDef {
  const char* name;       // blueprint "Effect/<name>"
  const char* sprite;     // first frame
  const char* animation;  // manifest animation for the length
  int pooled;             // instances its pool starts with; 0: not pooled, destroyed when done
};

constexpr EffectDef kEffects[] = {
    {"BodyHit", "effects/body_hit_0", "BodyHit", 16},
    {"ObstacleHit", "effects/obstacle_hit_0", "ObstacleHit", 24},
    {"ShieldHit", "effects/shield_hit_0", "ShieldHit", 10},
    {"Explosion", "effects/explosion_0", "explosion", 6},
    {"LandDust", "effects/land_dust_0", "LandDust", 10},
    {"SmokePuff", "effects/smoke_puff_0", "SmokePuff", 6},
    {"PortalEnter", "effects/portal_burst_0", "PortalEnter", 4},
    {"PortalExit", "effects/portal_burst_0", "PortalExit", 4},
    {"Pickup", "effects/pickup_0", "Pickup", 0},
    {"GrenadeExplosion", "effects/explosion_0", "explosion", 0},
};

constexpr const char* kDamagePopup = "DamagePopup";
constexpr int kDamagePopups = 16;

// An animated effect's object: its sprite, ended after `seconds`.
platform::GameObject* EffectObject(platform::World& w, const std::string& name, const platform::Sprite& sprite,
                                   float seconds, bool pooled) {
  platform::GameObject* root = w.CreateObject(name);
  auto* r = root->AddComponent<platform::SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = 8;
  auto* end = root->AddComponent<AutoDestroy>();
  end->disableOnly = pooled;
  end->delay = seconds;
  return root;
}

}  // namespace

void RegisterEffectBlueprints(platform::Context& ctx, platform::World& world) {
  const ContentSprites& manifest = ContentSprites::Of(ctx);
  for (const EffectDef& e : kEffects) {
    const float seconds = manifest.AnimationSeconds(e.animation, 0.3f);
    const platform::Sprite sprite = manifest.Get(e.sprite);
    const bool pooled = e.pooled > 0;
    const std::string name = e.name;
    world.RegisterBlueprint("Effect/" + name, [=](platform::World& w) {
      return EffectObject(w, "Effect:" + name, sprite, seconds, pooled);
    });
  }

  // The damage number over a hit character (a HUD may register its own first).
  if (!world.HasBlueprint(kDamagePopup))
    world.RegisterBlueprint(kDamagePopup, [](platform::World& w) {
      platform::GameObject* root = w.CreateObject(kDamagePopup);
      auto* text = root->AddComponent<platform::Text>();
      text->fontSize = 28;
      root->AddComponent<DamagePopup>()->damageText = text;
      return root;
    });

  // The map's effect of a fall into the dead zone.
  const platform::Sprite splash = manifest.Get("effects/deadzone_poof_0");
  const float splashSeconds = manifest.AnimationSeconds("DeadZone", 0.3f);
  world.RegisterBlueprint("DeadZoneSplash", [splash, splashSeconds](platform::World& w) {
    return EffectObject(w, "DeadZoneSplash", splash, splashSeconds, false);
  });
}

EffectPlayer* InstallEffects(platform::Context& ctx, platform::World& world) {
  RegisterEffectBlueprints(ctx, world);
  platform::GameObject* root = world.CreateObject("Effects");
  auto* pooler = root->AddComponent<ObjectPooler>();
  auto pool = [&](const std::string& name, const std::string& blueprint, int quantity) {
    ObjectPooler::Pool p;
    p.poolName = name;
    p.prefab = blueprint;
    p.startingQuantity = quantity;
    p.startingParent = root;
    pooler->pools.push_back(std::move(p));
  };
  for (const EffectDef& e : kEffects)
    if (e.pooled > 0) pool(e.name, std::string("Effect/") + e.name, e.pooled);
  pool(kDamagePopup, kDamagePopup, kDamagePopups);
  auto* player = root->AddComponent<EffectPlayer>();
  player->pooler = pooler;
  return player;
}

}  // namespace Morvet
