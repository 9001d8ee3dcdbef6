// The view dresses the simulation's combat objects in a match: the held
// weapon's picture and its muzzle flash at every shot, the projectiles'
// pictures, the melee weapon for the strike's time, and the pickups' items.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/DressedRooms.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/items/WeaponPickup.h"
#include "view/combat/MeleeLook.h"
#include "view/combat/PickupLook.h"
#include "view/combat/WeaponLook.h"

namespace {

using Morvet::PlayerController;
using test::CombatRoom;
using test::DressedCombatRoom;

TEST(CombatDressingTest, TheHeldWeaponShowsItsPictureAndFlashesAtEveryShotOnEveryClient) {
  DressedCombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann);
  for (auto* p : r.room.peers) {
    Morvet::Weapon* weapon = CombatRoom::Pc(p, annId)->curWeapon.Get();
    ASSERT_NE(weapon, nullptr) << p->name;
    auto* picture = weapon->GetComponent<platform::SpriteRenderer>();
    ASSERT_NE(picture, nullptr) << p->name;
    EXPECT_NE(picture->sprite.path.find(weapon->stats.sprite), std::string::npos) << picture->sprite.path;
    EXPECT_FALSE(weapon->GetComponent<Morvet::WeaponLook>()->muzzleFlash->activeSelf()) << p->name;
  }
  CombatRoom::Pc(ann, annId)->OwnerShootCommand();
  r.room.h.Step(2);
  for (auto* p : r.room.peers) {
    Morvet::Weapon* weapon = CombatRoom::Pc(p, annId)->curWeapon.Get();
    platform::GameObject* flash = weapon->GetComponent<Morvet::WeaponLook>()->muzzleFlash.Get();
    EXPECT_TRUE(flash->activeSelf()) << p->name;
    EXPECT_EQ(flash->transform().parent(), &weapon->shootPoint->transform()) << "the flash is at the muzzle";
  }
  r.RunFor(0.3);
  for (auto* p : r.room.peers)
    EXPECT_FALSE(CombatRoom::Pc(p, annId)->curWeapon->GetComponent<Morvet::WeaponLook>()->muzzleFlash->activeSelf());
  // The shot's projectile flies with its picture.
  int pictured = 0;
  for (auto& obj : CombatRoom::Gm(ann)->pooler->FindPool("Bullet")->pooledObjects)
    if (auto* p = obj->GetComponent<Morvet::Projectile>(); p && p->spriteObj->GetComponent<platform::SpriteRenderer>())
      ++pictured;
  EXPECT_EQ(pictured, static_cast<int>(CombatRoom::Gm(ann)->pooler->FindPool("Bullet")->pooledObjects.size()));
}

TEST(CombatDressingTest, TheMeleeWeaponShowsForTheStrikesTimeOnly) {
  DressedCombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* bob = r.room.peers[1];
  const int annId = r.Number(r.room.peers[0]);
  PlayerController* copy = CombatRoom::Pc(bob, annId);
  auto* look = copy->meleeWeapon->GetComponent<Morvet::MeleeLook>();
  ASSERT_NE(look, nullptr);
  ASSERT_NE(look->weaponGraphic->GetComponent<platform::SpriteRenderer>(), nullptr);
  EXPECT_FALSE(look->weaponGraphic->activeSelf());
  CombatRoom::Pc(r.room.peers[0], annId)->OwnerMeleeAttack();
  ASSERT_TRUE(r.RunUntil([&] { return copy->meleeWeapon->isAttacking; }, 1));
  EXPECT_TRUE(look->weaponGraphic->activeSelf());
  ASSERT_TRUE(r.RunUntil([&] { return !copy->meleeWeapon->isAttacking; }, 1));
  r.room.h.Step(1);
  EXPECT_FALSE(look->weaponGraphic->activeSelf()) << "the picture goes with the strike";
}

TEST(CombatDressingTest, AWeaponPickupHoldsOutThePictureOfItsWeaponOnEveryClient) {
  DressedCombatRoom r(2);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.RunUntil(
      [&] {
        for (auto* p : r.room.peers)
          if (!p->context->world().FindObjectOfType<Morvet::WeaponPickup>()) return false;
        return true;
      },
      15));
  for (auto* p : r.room.peers) {
    auto* pickup = p->context->world().FindObjectOfType<Morvet::WeaponPickup>();
    ASSERT_NE(pickup->itemHandled(), nullptr) << p->name;
    auto* item = pickup->GetComponent<Morvet::PickupLook>()->itemGraphic.Get();
    ASSERT_NE(item, nullptr) << p->name;
    EXPECT_EQ(item->sprite.path, pickup->itemHandled()->sprite) << p->name;
    EXPECT_TRUE(item->gameObject().activeSelf()) << "shown while it can be taken";
  }
}

}  // namespace
