// Item spawning, pickups and power-ups in matches.
#include <gtest/gtest.h>

#include "CombatRoom.h"
#include "net/Protocol.h"
#include "sim/data/CombatData.h"
#include "sim/items/ItemSpawner.h"
#include "sim/items/PowerUpPickup.h"
#include "sim/items/WeaponPickup.h"
#include "sim/room/RoomKeys.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

// A negative point selects every weapon pickup in this peer's world, otherwise only those
// belonging to that spawn point.
std::vector<Morvet::WeaponPickup*> WeaponPickupsAt(CombatRoom::Peer* p, int point) {
  std::vector<Morvet::WeaponPickup*> out;
  for (auto* w : p->context->world().FindObjectsOfType<Morvet::WeaponPickup>())
    if (point < 0 || w->spawnPoint() == point) out.push_back(w);
  return out;
}

TEST(PickupTest, EveryPointGetsItsItemAtTheStartAndAFixedPointGivesItsOwn) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  for (auto* p : r.room.peers) {
    Morvet::GameMap* map = CombatRoom::Gm(p)->getActiveMap();
    EXPECT_EQ(WeaponPickupsAt(p, -1).size(), map->weaponSpawnPoints.size()) << p->name;
    EXPECT_EQ(p->context->world().FindObjectsOfType<Morvet::PowerUpPickup>().size(), map->powerUpSpawnPoints.size());
    for (std::size_t i = 0; i < map->weaponSpawnPoints.size(); ++i) {
      // A value of zero or more is an index into spawnableWeapons and fixes the point's item. A
      // negative one leaves the choice open, so such a point is only checked for having some item.
      const int fixed = map->weaponSpawnPoints[i].onlySpawnThisHere;
      auto at = WeaponPickupsAt(p, static_cast<int>(i));
      ASSERT_EQ(at.size(), 1u);
      ASSERT_NE(at[0]->itemHandled(), nullptr);
      if (fixed >= 0) {
        EXPECT_EQ(at[0]->itemHandled()->id, map->spawnableWeapons[static_cast<std::size_t>(fixed)]);
      }
    }
  }
}

TEST(PickupTest, TwoCharactersEnteringOnePickupTogetherGiveItToOneAndItComesBackAfterTheSpawnTime) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  Morvet::GameMap* map = CombatRoom::Gm(ann)->getActiveMap();
  // Point 0 must have a fixed weapon, otherwise the prize could not be named in advance and the
  // index below would be negative.
  ASSERT_GE(map->weaponSpawnPoints[0].onlySpawnThisHere, 0);
  const std::string prize =
      map->spawnableWeapons[static_cast<std::size_t>(map->weaponSpawnPoints[0].onlySpawnThisHere)];
  const platform::Vec3 at = map->weaponSpawnPoints[0].point->transform().position();
  // Both arrive in the same frame, on every client.
  for (int id : {annId, bobId}) CombatRoom::Pc(r.OwnerOf(id), id)->movementController->body()->SetGravityScale(0);
  // The moment of the taking is not known exactly, so it is bracketed: before is read ahead of the
  // teleport and takenAt after the six frames. The next spawn time must lie between the two, each
  // plus one spawn time.
  const double before = CombatRoom::Gm(ann)->NetworkTime();
  // Both characters are moved on every peer's copy, so no client sees one of them arrive ahead of
  // the other through network delay.
  for (auto* p : r.room.peers)
    for (int id : {annId, bobId}) CombatRoom::Pc(p, id)->Teleport({at.x, at.y - 0.5f, 0});
  r.room.h.Step(6);
  const double takenAt = CombatRoom::Gm(ann)->NetworkTime();
  for (auto* p : r.room.peers) {
    int winners = 0;
    // Counting on each peer catches both failures: two winners if the pickup was given twice, none
    // if it vanished without a taker.
    for (int id : {annId, bobId}) winners += CombatRoom::Pc(p, id)->originalWeapon == prize ? 1 : 0;
    EXPECT_EQ(winners, 1) << p->name;
    EXPECT_TRUE(WeaponPickupsAt(p, 0).empty()) << p->name;
  }
  // The next attempt is one spawn time after the taking, published for all.
  auto* spawner = CombatRoom::Gm(ann)->itemSpawner.Get();
  EXPECT_GE(spawner->nextWeaponSpawnIn[0], before + spawner->weaponSpawnTime);
  EXPECT_LE(spawner->nextWeaponSpawnIn[0], takenAt + spawner->weaponSpawnTime);
  // The room property's key is the common prefix followed by the point's index, so point 0 ends in
  // "0". It carries the same double as the spawner, hence the tiny tolerance.
  EXPECT_NEAR(Morvet::ReadDouble(ann->client->RoomProperties(), Morvet::RoomKeys::nextWeaponSpawn + std::string("0")),
              spawner->nextWeaponSpawnIn[0], 1e-9);
  // Move both away so the new one is not taken at once.
  for (auto* p : r.room.peers)
    for (int id : {annId, bobId}) CombatRoom::Pc(p, id)->Teleport({at.x + 4, at.y + 3, 0});
  // The taking happened up to six frames earlier, about 0.2 seconds, so this stops roughly 0.8 to
  // 1 second short of the respawn. The next 1.5 seconds go past it with half a second left for the
  // new pickup to reach every client.
  r.RunFor(spawner->weaponSpawnTime - 1.0);
  EXPECT_TRUE(WeaponPickupsAt(ann, 0).empty());
  r.RunFor(1.5);
  for (auto* p : r.room.peers) EXPECT_EQ(WeaponPickupsAt(p, 0).size(), 1u) << p->name;
  // A pickup left lying is not doubled; its point's time moves on.
  EXPECT_EQ(WeaponPickupsAt(ann, 1).size(), 1u);
  // Point 1 was never emptied, yet its time still has to advance past the taking.
  EXPECT_GT(spawner->nextWeaponSpawnIn[1], takenAt);
}

TEST(PickupTest, ATouchOnlyAnotherClientSawLeavesThePickupLyingThereAndTheMastersTouchTakesItEverywhere) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.master();
  auto* bob = r.room.peers[1];
  const int annId = r.Number(ann);
  Morvet::GameMap* map = CombatRoom::Gm(ann)->getActiveMap();
  const platform::Vec3 at = map->weaponSpawnPoints[0].point->transform().position();
  const platform::Vec3 away{at.x + 4, at.y + 3, 0};
  // Bob's copy of Ann's character brushes the pickup; Ann's own view does not.
  for (auto* p : r.room.peers) CombatRoom::Pc(p, annId)->movementController->body()->SetGravityScale(0);
  CombatRoom::Pc(ann, annId)->Teleport(away);
  r.room.h.Step(4);
  CombatRoom::Pc(bob, annId)->Teleport({at.x, at.y - 0.5f, 0});
  r.room.h.Step(1);
  CombatRoom::Pc(bob, annId)->Teleport(away);
  r.room.h.Step(6);
  for (auto* p : r.room.peers) {
    auto lying = WeaponPickupsAt(p, 0);
    ASSERT_EQ(lying.size(), 1u) << p->name;
    EXPECT_TRUE(lying[0]->allowPickup()) << p->name;
  }
  // Once the master client has sent the rankings its touch takes nothing.
  CombatRoom::Gm(ann)->rankingsPublished = true;
  for (auto* p : r.room.peers) CombatRoom::Pc(p, annId)->Teleport({at.x, at.y - 0.5f, 0});
  r.room.h.Step(6);
  for (auto* p : r.room.peers) EXPECT_EQ(WeaponPickupsAt(p, 0).size(), 1u) << p->name;
  // Before that, the master client's touch is the decision: the pickup goes on every client.
  CombatRoom::Gm(ann)->rankingsPublished = false;
  for (auto* p : r.room.peers) CombatRoom::Pc(p, annId)->Teleport(away);
  r.room.h.Step(4);
  for (auto* p : r.room.peers) CombatRoom::Pc(p, annId)->Teleport({at.x, at.y - 0.5f, 0});
  r.room.h.Step(6);
  for (auto* p : r.room.peers) EXPECT_TRUE(WeaponPickupsAt(p, 0).empty()) << p->name;
}

TEST(PickupTest, APickupTakenJustBeforeTheMasterLeftIsRemovedByTheNextAndItsPointFillsAgain) {
  CombatRoom r(3);  // two stay: one alone would end the match
  ASSERT_TRUE(r.ok);
  auto* ann = r.master();
  auto* bob = r.room.peers[1];
  auto powerUpsAt = [](CombatRoom::Peer* p, int point) {
    std::vector<Morvet::PowerUpPickup*> out;
    for (auto* u : p->context->world().FindObjectsOfType<Morvet::PowerUpPickup>())
      if (u->spawnPoint() == point) out.push_back(u);
    return out;
  };
  ASSERT_EQ(powerUpsAt(ann, 0).size(), 1u);
  for (auto* p : r.room.peers) CombatRoom::Gm(p)->itemSpawner->powerUpSpawnTime = 2;
  // Ann decides a taking and leaves before her own "Picked" comes back.
  powerUpsAt(ann, 0)[0]->GetComponent<platform::NetworkView>()->Rpc("Picked", net::Target::AllViaServer);
  ann->client->LeaveRoom();
  r.room.h.Step(6);
  ASSERT_TRUE(bob->client->IsMasterClient());
  EXPECT_TRUE(powerUpsAt(bob, 0).empty());
  r.RunFor(CombatRoom::Gm(bob)->itemSpawner->powerUpSpawnTime + 1.0);
  const auto again = powerUpsAt(bob, 0);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0]->allowPickup());
}

TEST(PickupTest, PowerUpsClampRefillAndAddGrenadesWithoutLimit) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int bobId = r.Number(r.room.peers[1]);
  // A power-up that both refills and adds health: the refill wins.
  for (auto* p : r.room.peers) {
    Morvet::PowerUp odd;
    odd.id = "odd_pack";
    odd.fullRefillHealth = true;
    odd.addedHealth = 500;
    odd.addedGrenade = 7;
    Morvet::CombatCatalog::Of(*p->context).powerUps.push_back(odd);
    CombatRoom::Gm(p)->getActiveMap()->spawnablePowerUps.push_back("odd_pack");
  }
  auto& list = CombatRoom::Gm(ann)->getActiveMap()->spawnablePowerUps;
  // An id that is not listed yields the list's size, one past the last entry, so give must only be
  // called with listed ids.
  auto index = [&](const std::string& id) {
    return static_cast<std::int32_t>(std::find(list.begin(), list.end(), id) - list.begin());
  };
  auto give = [&](const std::string& id) {
    // The call goes through the server even for its sender, so nothing has changed when Rpc
    // returns. The four frames after it let every client apply it.
    CombatRoom::Pc(ann, bobId)->view()->Rpc("ReceivePowerUp", net::Target::AllViaServer, {index(id), std::int32_t{-1}});
    r.room.h.Step(4);
  };
  for (auto* p : r.room.peers) {
    PlayerController* bob = CombatRoom::Pc(p, bobId);
    // 70 + 50 would be 120, so the health pack has to be cut off at the maximum. Ammo is lowered
    // to 2 so that the refill shows.
    bob->health = 70;
    bob->curWeapon->curAmmo = 2;
  }
  const int grenades = CombatRoom::Pc(ann, bobId)->curGrenadeCount;
  give("health_pack");  // +50, clamped to the maximum
  give("shield_pack");
  give("shield_pack");
  give("shield_pack");  // 150 clamped to the shield ceiling
  give("odd_pack");
  give("ammo_pack");
  for (auto* p : r.room.peers) {
    PlayerController* bob = CombatRoom::Pc(p, bobId);
    EXPECT_EQ(bob->health, bob->characterData()->maxHealth) << p->name;
    EXPECT_EQ(bob->shield, bob->maxShield) << p->name;
    EXPECT_EQ(bob->curWeapon->curAmmo, bob->curWeapon->stats.ammo) << p->name;
  }
  // The stock is compared on bob's own client, and all 7 grenades are added with no ceiling.
  EXPECT_EQ(CombatRoom::Pc(r.room.peers[1], bobId)->curGrenadeCount, grenades + 7);
  // A power-up from someone who is not the master client is refused.
  CombatRoom::Pc(r.room.peers[1], bobId)->health = 10;
  // This is the same call as in give, but sent from bob's client, which is not the master. Had it
  // been accepted, his health would have risen from 10 to 60.
  CombatRoom::Pc(r.room.peers[1], bobId)
      ->view()
      ->Rpc("ReceivePowerUp", net::Target::AllViaServer, {index("health_pack"), std::int32_t{-1}});
  r.room.h.Step(4);
  EXPECT_EQ(CombatRoom::Pc(r.room.peers[1], bobId)->health, 10);
}

}  // namespace
