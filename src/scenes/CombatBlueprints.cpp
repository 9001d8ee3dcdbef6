/*
 * Turns the combat data into blueprints and sets up the two scene objects that use them.
 * Registration goes through the catalogue and leaves behind functions that build a weapon,
 * projectile, effect, grenade or pickup when asked by name. Those functions run long after
 * registration, so they hold copies of their data and a pointer to the sprite manifest. Installing
 * combat registers the blueprints first, then creates the pooler and the item spawner, whose
 * settings name blueprints by the same strings, and links both to the match manager.
 */
#include "scenes/CombatBlueprints.h"

#include "content/ContentSprites.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/network/NetworkView.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "sim/combat/AutoDestroy.h"
#include "sim/combat/CombatData.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Projectile.h"
#include "sim/combat/Weapon.h"
#include "sim/items/ItemSpawner.h"
#include "sim/items/PowerUpPickup.h"
#include "sim/items/WeaponPickup.h"
#include "sim/match/GameManager.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/DamagePopup.h"

namespace Morvet {

namespace {

// Returns the renderer so that callers can keep it, as the weapon and the pickups do to change or
// read the sprite later.
platform::SpriteRenderer* AddSprite(platform::GameObject& obj, const platform::Sprite& sprite, int order) {
  auto* r = obj.AddComponent<platform::SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

struct EffectDef {
  const char* name;       // blueprint "Effect/<name>"
  const char* sprite;     // first frame
  const char* animation;  // manifest animation for the length
  bool pooled;            // switched off when done, else destroyed
};

// "Explosion" and "GrenadeExplosion" show the same picture for the same time and differ only in
// how they end. An effect listed in a pool needs the pooled flag, because a destroyed object could
// not be handed out again.
constexpr EffectDef kEffects[] = {
    {"BodyHit", "effects/body_hit_0", "BodyHit", true},
    {"ObstacleHit", "effects/obstacle_hit_0", "ObstacleHit", true},
    {"ShieldHit", "effects/shield_hit_0", "ShieldHit", true},
    {"Explosion", "effects/explosion_0", "explosion", true},
    {"LandDust", "effects/land_dust_0", "LandDust", true},
    {"SmokePuff", "effects/smoke_puff_0", "SmokePuff", true},
    {"PortalEnter", "effects/portal_burst_0", "PortalEnter", true},
    {"PortalExit", "effects/portal_burst_0", "PortalExit", true},
    {"Pickup", "effects/pickup_0", "Pickup", false},
    {"GrenadeExplosion", "effects/explosion_0", "explosion", false},
};

}  // namespace

void RegisterCombatBlueprints(platform::Context& ctx, platform::World& world) {
  const CombatCatalog& catalog = CombatCatalog::Of(ctx);
  // Kept as a pointer because the blueprint functions capture it; the manifest therefore has to
  // outlive every blueprint registered here.
  const ContentSprites* manifest = &ContentSprites::Of(ctx);
  // Held in the character's hand: in the held-item place of its layers.
  const int heldOrder = HeldItemSortingOrder(ContentSprites::Of(ctx));

  for (const WeaponData& data : catalog.weapons) {
    // The data is captured by value, so each blueprint has its own copy and does not depend on the
    // loop's reference.
    world.RegisterBlueprint(WeaponBlueprintName(data.id), [data, manifest, heldOrder](platform::World& w) {
      platform::GameObject* root = w.CreateObject("Weapon:" + data.id);
      // The grip is in pixels from the top left, the pivot a fraction from the bottom left, hence
      // the 1 - y. On a 100 x 40 sprite a grip at (30, 10) becomes the pivot (0.3, 0.75). A sprite
      // of unknown size keeps the pivot it came with, which also avoids dividing by zero.
      platform::Sprite sprite = manifest->Get(data.sprite);
      // The grip sits at the handler; the muzzle is measured from it.
      if (sprite.pixelSize.x > 0 && sprite.pixelSize.y > 0)
        sprite.pivot = {data.grip.x / sprite.pixelSize.x, 1 - data.grip.y / sprite.pixelSize.y};
      auto* renderer = AddSprite(*root, sprite, heldOrder);
      // A missing scale falls back to 100 so that the divisions below stay finite.
      const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
      platform::GameObject* muzzle = w.CreateObject("ShootPoint", &root->transform());
      // Pixel y grows downwards and world y upwards, so the y difference is taken the other way
      // round. With a grip at (30, 25), a muzzle at (90, 15) and 100 pixels per unit, the shoot
      // point lies at (0.6, 0.1).
      muzzle->transform().localPosition = {(data.muzzle.x - data.grip.x) / ppu, (data.grip.y - data.muzzle.y) / ppu, 0};
      platform::GameObject* flash = w.CreateObject("MuzzleFlash", &muzzle->transform());
      AddSprite(*flash, manifest->Get("effects/muzzle_flash"), heldOrder + 2);
      auto* fade = flash->AddComponent<AutoDestroy>();
      // Only switched off after its 0.05 seconds, so the object weapon->muzzleFlash refers to
      // survives from shot to shot.
      fade->disableOnly = true;
      fade->delay = 0.05f;
      auto* weapon = root->AddComponent<Weapon>();
      weapon->Init(data);
      weapon->spriteRenderer = renderer;
      weapon->shootPoint = muzzle;
      weapon->muzzleFlash = flash;
      return root;
    });
  }

  for (const ProjectileData& data : catalog.projectiles) {
    world.RegisterBlueprint("Projectile/" + data.id, [data, manifest](platform::World& w) {
      platform::GameObject* root = w.CreateObject("Projectile:" + data.id);
      // The picture sits on a child, so it can be handled through spriteObj apart from the root
      // that carries the projectile.
      platform::GameObject* sprite = w.CreateObject("Sprite", &root->transform());
      AddSprite(*sprite, manifest->Get(data.sprite), 7);
      auto* p = root->AddComponent<Projectile>();
      p->hitRadius = data.hitRadius;
      p->alwaysFaceMoveDirection = data.alwaysFaceMoveDirection;
      p->keepVelocityAboveZero = data.keepVelocityAboveZero;
      p->explosionRadius = data.explosionRadius;
      p->destroyDelay = data.destroyDelay;
      p->spriteObj = sprite;
      p->bodyHitVFX = data.bodyHitVFX;
      p->explosionVFX = data.explosionVFX;
      p->obstacleHitVFX = data.obstacleHitVFX;
      p->shieldHitVFX = data.shieldHitVFX;
      return root;
    });
  }

  for (const EffectDef& e : kEffects) {
    // Length and sprite are read once here and copied into the blueprint, unlike the weapons and
    // projectiles, which ask the manifest on every creation.
    const float seconds = manifest->AnimationSeconds(e.animation, 0.3f);
    const platform::Sprite sprite = manifest->Get(e.sprite);
    const bool pooled = e.pooled;
    const std::string name = e.name;
    world.RegisterBlueprint("Effect/" + name, [=](platform::World& w) {
      platform::GameObject* root = w.CreateObject("Effect:" + name);
      // Order 8 puts effects over projectiles (7), grenades (6) and pickups (3 and 4).
      AddSprite(*root, sprite, 8);
      auto* end = root->AddComponent<AutoDestroy>();
      end->disableOnly = pooled;
      end->delay = seconds;
      return root;
    });
  }

  // The damage number over a hit character (a HUD may register its own first).
  if (!world.HasBlueprint("DamagePopup"))
    world.RegisterBlueprint("DamagePopup", [](platform::World& w) {
      platform::GameObject* root = w.CreateObject("DamagePopup");
      auto* text = root->AddComponent<platform::Text>();
      text->fontSize = 28;
      // The popup component writes to the text on its own object, so the text has to be added
      // first.
      root->AddComponent<DamagePopup>()->damageText = text;
      return root;
    });

  // The map's effect of a fall into the dead zone.
  {
    const platform::Sprite sprite = manifest->Get("effects/deadzone_poof_0");
    const float seconds = manifest->AnimationSeconds("DeadZone", 0.3f);
    world.RegisterBlueprint("DeadZoneSplash", [sprite, seconds](platform::World& w) {
      platform::GameObject* root = w.CreateObject("DeadZoneSplash");
      AddSprite(*root, sprite, 8);
      auto* end = root->AddComponent<AutoDestroy>();
      // Registered without the "Effect/" prefix and destroyed when done, so it does not belong in
      // a pool.
      end->disableOnly = false;
      end->delay = seconds;
      return root;
    });
  }

  // A copy, because the blueprint outlives this call.
  const GrenadeSettings g = catalog.grenade;
  world.RegisterBlueprint("Grenade", [g, manifest](platform::World& w) {
    platform::GameObject* root = w.CreateObject("Grenade");
    root->AddComponent<platform::NetworkView>();
    auto* body = root->AddComponent<platform::Rigidbody2D>();
    body->SetMass(g.mass);
    auto* collider = root->AddComponent<platform::CircleCollider2D>(g.colliderRadius);
    collider->SetBounciness(g.bounciness);
    collider->SetFriction(g.friction);
    // The picture is a child without a collider; the body and the circle on the root do the
    // bouncing.
    platform::GameObject* graphic = w.CreateObject("Graphic", &root->transform());
    AddSprite(*graphic, manifest->Get(g.sprite), 6);
    auto* aus = root->AddComponent<platform::AudioSource>();
    auto* grenade = root->AddComponent<GrenadeController>();
    grenade->damage = g.damage;
    grenade->radius = g.radius;
    grenade->delay = g.delay;
    grenade->impactSound = g.impactSound;
    grenade->aus = aus;
    grenade->explosionEffect = g.explosionEffect;
    grenade->graphic = graphic;
    grenade->rg = body;
    return root;
  });

  const ItemSpawnerSettings s = catalog.itemSpawner;
  // The blueprint name comes from the combat data. The spawner is given the same field in
  // InstallCombat, which keeps the two in step when the data changes.
  world.RegisterBlueprint(s.weaponPickupPrefab, [s, manifest](platform::World& w) {
    platform::GameObject* root = w.CreateObject("WeaponPickup");
    root->tag = "Pickup";
    root->AddComponent<platform::NetworkView>();
    auto* trigger = root->AddComponent<platform::BoxCollider2D>(s.triggerSize);
    // A trigger reports overlaps without blocking, so characters can walk through the pickup.
    trigger->SetTrigger(true);
    platform::GameObject* stand = w.CreateObject("Stand", &root->transform());
    AddSprite(*stand, manifest->Get("pickups/weapon_stand"), 3);
    platform::GameObject* item = w.CreateObject("Item", &root->transform());
    item->transform().localPosition = {0, 0.3f, 0};
    // Created without a sprite; the pickup component holds the renderer and can set the picture
    // for the item it carries. Order 4 draws it over the stand at 3.
    auto* renderer = AddSprite(*item, {}, 4);
    auto* pickup = root->AddComponent<WeaponPickup>();
    pickup->itemGraphic = renderer;
    pickup->pickUpEffect = s.weaponPickupEffect;
    return root;
  });
  // Like the weapon pickup, but with no stand and no pickup effect, and with the item at the
  // root's own position.
  world.RegisterBlueprint(s.powerUpPickupPrefab, [s, manifest](platform::World& w) {
    platform::GameObject* root = w.CreateObject("PowerUpPickup");
    root->tag = "Pickup";
    root->AddComponent<platform::NetworkView>();
    auto* trigger = root->AddComponent<platform::BoxCollider2D>(s.triggerSize);
    trigger->SetTrigger(true);
    platform::GameObject* item = w.CreateObject("Item", &root->transform());
    auto* renderer = AddSprite(*item, {}, 4);
    auto* pickup = root->AddComponent<PowerUpPickup>();
    pickup->itemGraphic = renderer;
    return root;
  });
}

void InstallCombat(platform::Context& ctx, platform::World& world, GameManager& gm) {
  // Comes first so that the blueprints named by the pools and the spawner exist before either
  // object is created.
  RegisterCombatBlueprints(ctx, world);
  const CombatCatalog& catalog = CombatCatalog::Of(ctx);
  platform::GameObject* poolRoot = world.CreateObject("ObjectPooler");
  auto* pooler = poolRoot->AddComponent<ObjectPooler>();
  // Pools are only described here, one entry for each in the data; this function creates no pooled
  // objects itself. Their starting parent is the pooler's own object.
  for (const PoolData& p : catalog.pools) {
    ObjectPooler::Pool pool;
    pool.poolName = p.poolName;
    pool.prefab = p.prefab;
    pool.startingQuantity = p.startingQuantity;
    pool.startingParent = poolRoot;
    pooler->pools.push_back(std::move(pool));
  }
  gm.pooler = pooler;
  platform::GameObject* spawnerObj = world.CreateObject("ItemSpawner");
  auto* spawner = spawnerObj->AddComponent<ItemSpawner>();
  spawner->weaponSpawnTime = catalog.itemSpawner.weaponSpawnTime;
  spawner->powerUpSpawnTime = catalog.itemSpawner.powerUpSpawnTime;
  spawner->weaponPickupPrefab = catalog.itemSpawner.weaponPickupPrefab;
  spawner->powerUpPickupPrefab = catalog.itemSpawner.powerUpPickupPrefab;
  // The spawner and the manager refer to each other, so both directions are set here.
  spawner->gm = &gm;
  gm.itemSpawner = spawner;
}

}  // namespace Morvet
