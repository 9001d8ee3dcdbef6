// Shots in a match: every client flies its own copy of each projectile, one
// copy deals the damage; the starting weapon hits with its own damage.
#include <gtest/gtest.h>

#include "CombatRoom.h"
#include "sim/data/CombatData.h"

using test::CombatRoom;

namespace {

int MaxHealth(Morvet::PlayerController* pc) { return pc->characterData()->maxHealth; }

TEST(ShotTest, AShotFliesOnEveryClientAndDamagesTheVictimExactlyOnce) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  const int annId = r.Number(ann), bobId = r.Number(bob);
  r.Place(bobId, test::kAirRight, {0, 33, 0});
  r.Place(annId, test::kAirLeft, {test::kAirRight.x, test::kAirRight.y + 0.62f, 0});
  Morvet::PlayerController* shooter = CombatRoom::Pc(ann, annId);
  ASSERT_TRUE(shooter->curWeapon);
  EXPECT_EQ(shooter->curWeapon->weaponId(), "pistol");
  const int full = MaxHealth(CombatRoom::Pc(ann, bobId));
  int frames = 0;
  CombatRoom::Trigger(ann, [&] { return frames++ == 0; });  // one frame of trigger
  std::vector<bool> seen(r.room.peers.size(), false);
  for (int i = 0; i < 60; ++i) {
    r.room.h.Step();
    for (std::size_t k = 0; k < seen.size(); ++k)
      if (CombatRoom::Flying(r.room.peers[k]) > 0) seen[k] = true;
  }
  for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << "no projectile on client " << k;
  r.RunFor(1);
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(3, full - 18));
  EXPECT_EQ(shooter->curWeapon->curAmmo, 18);
  EXPECT_EQ(CombatRoom::Pc(bob, annId)->curWeapon->curAmmo, 18);  // the remote copy counts too
}

TEST(ShotTest, AStartingWeaponHitsWithItsOwnDamageWhereverTheMapListsIt) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  const int annId = r.Number(ann), bobId = r.Number(bob);
  // A map whose list does not follow the shop order: the code follows the weapon.
  for (auto* p : r.room.peers) {
    auto& list = CombatRoom::Gm(p)->getActiveMap()->spawnableWeapons;
    std::swap(list[0], list[6]);
  }
  Morvet::PlayerController* shooter = CombatRoom::Pc(ann, annId);
  shooter->DisarmItem();
  shooter->EquipStartingWeapon();
  EXPECT_EQ(shooter->lastWeaponId, 6);
  r.Place(bobId, test::kAirRight, {0, 33, 0});
  r.Place(annId, test::kAirLeft, {test::kAirRight.x, test::kAirRight.y + 0.62f, 0});
  const int full = MaxHealth(CombatRoom::Pc(ann, bobId));
  int frames = 0;
  CombatRoom::Trigger(ann, [&] { return frames++ == 0; });
  r.RunFor(1.5);
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(2, full - 18));  // the pistol's 18, not the sniper's 120
}

}  // namespace
