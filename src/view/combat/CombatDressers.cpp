#include "view/combat/CombatDressers.h"

#include "content/ContentSprites.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/combat/AutoDestroy.h"
#include "sim/combat/CombatBlueprints.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/combat/Projectile.h"
#include "sim/combat/Weapon.h"
#include "sim/data/CombatData.h"
#include "sim/items/Pickup.h"
#include "view/combat/GrenadeLook.h"
#include "view/combat/MeleeLook.h"
#include "view/combat/PickupLook.h"
#include "view/combat/WeaponLook.h"

namespace Morvet {

namespace {

platform::SpriteRenderer* AddSprite(platform::GameObject& obj, const platform::Sprite& sprite, int order) {
  auto* r = obj.AddComponent<platform::SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

// Whether the dressers are in the client's world already.
struct CombatDressing {
  bool added = false;
};

void DressWeapon(platform::GameObject& root, const ContentSprites& manifest, int heldOrder) {
  Weapon* weapon = root.GetComponent<Weapon>();
  if (!weapon) return;
  const WeaponData& data = weapon->stats;
  platform::Sprite sprite = manifest.Get(data.sprite);
  // The grip sits at the handler.
  if (sprite.pixelSize.x > 0 && sprite.pixelSize.y > 0)
    sprite.pivot = {data.grip.x / sprite.pixelSize.x, 1 - data.grip.y / sprite.pixelSize.y};
  AddSprite(root, sprite, heldOrder);
  platform::GameObject* muzzle = weapon->shootPoint.Get();
  platform::GameObject* flash =
      root.world().CreateObject("MuzzleFlash", muzzle ? &muzzle->transform() : &root.transform());
  AddSprite(*flash, manifest.Get("effects/muzzle_flash"), heldOrder + 2);
  auto* fade = flash->AddComponent<AutoDestroy>();
  fade->disableOnly = true;
  fade->delay = 0.05f;
  root.AddComponent<WeaponLook>()->muzzleFlash = flash;
}

void DressMelee(platform::GameObject& character, const ContentSprites& manifest, const MeleeSettings& s) {
  MeleeWeaponController* melee = character.GetComponentInChildren<MeleeWeaponController>(true);
  if (!melee) return;
  platform::GameObject* graphic = character.world().CreateObject("MeleeGraphic", &melee->transform());
  auto* r = graphic->AddComponent<platform::SpriteRenderer>();
  r->sprite.path = manifest.File(s.sprite);
  r->sortingOrder = HeldItemSortingOrder(manifest);
  graphic->SetActive(false);
  auto* look = melee->gameObject().AddComponent<MeleeLook>();
  look->weaponGraphic = graphic;
  look->attackSFX = s.attackSFX;
}

}  // namespace

void DressCombatBlueprints(platform::Context& ctx, platform::World& world, const std::string& characterBlueprint) {
  CombatDressing& dressing = ctx.Get<CombatDressing>();
  if (dressing.added) return;
  dressing.added = true;
  const CombatCatalog& catalog = CombatCatalog::Of(ctx);
  const ContentSprites* manifest = &ContentSprites::Of(ctx);
  // Held in the character's hand: in the held-item place of its layers.
  const int heldOrder = HeldItemSortingOrder(*manifest);

  for (const WeaponData& data : catalog.weapons)
    world.AddDresser(WeaponBlueprintName(data.id),
                     [manifest, heldOrder](platform::GameObject& root) { DressWeapon(root, *manifest, heldOrder); });

  for (const ProjectileData& data : catalog.projectiles) {
    const platform::Sprite sprite = manifest->Get(data.sprite);
    world.AddDresser(kProjectileBlueprintPrefix + data.id, [sprite](platform::GameObject& root) {
      const Projectile* p = root.GetComponent<Projectile>();
      if (platform::GameObject* shown = p ? p->spriteObj.Get() : nullptr) AddSprite(*shown, sprite, 7);
    });
  }

  const platform::Sprite grenadeSprite = manifest->Get(catalog.grenade.sprite);
  const std::string impactSound = catalog.grenade.impactSound;
  world.AddDresser("Grenade", [grenadeSprite, impactSound](platform::GameObject& root) {
    GrenadeController* grenade = root.GetComponent<GrenadeController>();
    if (!grenade) return;
    if (platform::GameObject* graphic = grenade->graphic.Get()) AddSprite(*graphic, grenadeSprite, 6);
    auto* look = root.AddComponent<GrenadeLook>();
    look->impactSound = impactSound;
    look->aus = root.AddComponent<platform::AudioSource>();
  });

  // A pickup holds its item's picture out; a weapon's stands on a stand.
  auto dressPickup = [](platform::GameObject& root) {
    Pickup* pickup = root.GetComponent<Pickup>();
    platform::GameObject* item = pickup ? pickup->item.Get() : nullptr;
    if (!item) return;
    root.AddComponent<PickupLook>()->itemGraphic = AddSprite(*item, {}, 4);
  };
  const platform::Sprite stand = manifest->Get("pickups/weapon_stand");
  world.AddDresser(catalog.itemSpawner.weaponPickupPrefab, [dressPickup, stand](platform::GameObject& root) {
    AddSprite(*root.world().CreateObject("Stand", &root.transform()), stand, 3);
    dressPickup(root);
  });
  world.AddDresser(catalog.itemSpawner.powerUpPickupPrefab, dressPickup);

  const MeleeSettings melee = catalog.melee;
  world.AddDresser(characterBlueprint,
                   [manifest, melee](platform::GameObject& character) { DressMelee(character, *manifest, melee); });
}

}  // namespace Morvet
