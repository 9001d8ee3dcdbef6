#include "sim/combat/CombatBlueprints.h"

#include <string>

#include "content/ContentSprites.h"
#include "network/NetworkView.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Projectile.h"
#include "sim/combat/Weapon.h"
#include "sim/data/CombatData.h"
#include "sim/items/ItemSpawner.h"
#include "sim/items/PowerUpPickup.h"
#include "sim/items/WeaponPickup.h"
#include "sim/match/GameManager.h"

namespace Morvet {

void RegisterCombatBlueprints(platform::Context& ctx, platform::World& world) {
  const CombatCatalog& catalog = CombatCatalog::Of(ctx);
  const ContentSprites* manifest = &ContentSprites::Of(ctx);

  for (const WeaponData& data : catalog.weapons) {
    world.RegisterBlueprint(WeaponBlueprintName(data.id), [data, manifest](platform::World& w) {
      platform::GameObject* root = w.CreateObject("Weapon:" + data.id);
      // The grip sits at the handler; the muzzle is measured from it in the
      // pixels of the weapon's picture.
      const float ppu = manifest->Get(data.sprite).pixelsPerUnit;
      const float scale = ppu > 0 ? ppu : 100;
      platform::GameObject* muzzle = w.CreateObject("ShootPoint", &root->transform());
      muzzle->transform().localPosition = {(data.muzzle.x - data.grip.x) / scale, (data.grip.y - data.muzzle.y) / scale,
                                           0};
      auto* weapon = root->AddComponent<Weapon>();
      weapon->Init(data);
      weapon->shootPoint = muzzle;
      return root;
    });
  }

  for (const ProjectileData& data : catalog.projectiles) {
    world.RegisterBlueprint(kProjectileBlueprintPrefix + data.id, [data](platform::World& w) {
      platform::GameObject* root = w.CreateObject("Projectile:" + data.id);
      platform::GameObject* sprite = w.CreateObject("Sprite", &root->transform());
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

  const GrenadeSettings g = catalog.grenade;
  world.RegisterBlueprint("Grenade", [g](platform::World& w) {
    platform::GameObject* root = w.CreateObject("Grenade");
    root->AddComponent<platform::NetworkView>();
    auto* body = root->AddComponent<platform::Rigidbody2D>();
    body->SetMass(g.mass);
    auto* collider = root->AddComponent<platform::CircleCollider2D>(g.colliderRadius);
    collider->SetBounciness(g.bounciness);
    collider->SetFriction(g.friction);
    platform::GameObject* graphic = w.CreateObject("Graphic", &root->transform());
    auto* grenade = root->AddComponent<GrenadeController>();
    grenade->damage = g.damage;
    grenade->radius = g.radius;
    grenade->delay = g.delay;
    grenade->explosionEffect = g.explosionEffect;
    grenade->graphic = graphic;
    grenade->rg = body;
    return root;
  });

  const ItemSpawnerSettings s = catalog.itemSpawner;
  // A pickup: a trigger tagged "Pickup" and the item it holds out.
  auto pickup = [s](platform::World& w, const char* name, float itemHeight) {
    platform::GameObject* root = w.CreateObject(name);
    root->tag = "Pickup";
    root->AddComponent<platform::NetworkView>();
    auto* trigger = root->AddComponent<platform::BoxCollider2D>(s.triggerSize);
    trigger->SetTrigger(true);
    platform::GameObject* item = w.CreateObject("Item", &root->transform());
    item->transform().localPosition = {0, itemHeight, 0};
    return std::pair{root, item};
  };
  world.RegisterBlueprint(s.weaponPickupPrefab, [s, pickup](platform::World& w) {
    auto [root, item] = pickup(w, "WeaponPickup", 0.3f);
    auto* p = root->AddComponent<WeaponPickup>();
    p->item = item;
    p->pickUpEffect = s.weaponPickupEffect;
    return root;
  });
  world.RegisterBlueprint(s.powerUpPickupPrefab, [pickup](platform::World& w) {
    auto [root, item] = pickup(w, "PowerUpPickup", 0);
    root->AddComponent<PowerUpPickup>()->item = item;
    return root;
  });
}

void InstallCombat(platform::Context& ctx, platform::World& world, GameManager& gm) {
  RegisterCombatBlueprints(ctx, world);
  const CombatCatalog& catalog = CombatCatalog::Of(ctx);
  platform::GameObject* poolRoot = world.CreateObject("ObjectPooler");
  auto* pooler = poolRoot->AddComponent<ObjectPooler>();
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
  spawner->gm = &gm;
  gm.itemSpawner = spawner;
}

}  // namespace Morvet
