// Matches where people came and went before the start, and where the master
// client leaves during play: ids, hits, bots and pickups stay right.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CombatRoom.h"
#include "sim/bots/BotSpawner.h"
#include "sim/items/PowerUpPickup.h"
#include "sim/items/WeaponPickup.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

// Live (not dead) characters of participant `id` on `p`.
int LiveCharacters(CombatRoom::Peer* p, int id) {
  int n = 0;
  for (auto& ref : CombatRoom::Gm(p)->playerControllers)
    if (PlayerController* pc = ref.Get(); pc && pc->playerID() == id && !pc->isDead) ++n;
  return n;
}

TEST(ChurnTest, APersonWhoseNumberIsAtOrAboveTheRoomSizeDealsDamage) {
  // ann is 1; two people come and go; bob is 4 and cat 5 in a room of three.
  CombatRoom r(3, 0, 0, 3, 2);
  ASSERT_TRUE(r.ok);
  auto* bob = r.room.peers[1];
  auto* cat = r.room.peers[2];
  ASSERT_GE(r.Number(bob), 3);
  const int bobId = r.Id(bob), catId = r.Id(cat);
  const int full = CombatRoom::Pc(bob, catId)->characterData()->maxHealth;
  // A hit on cat decided on bob's client, as his shots, strikes and grenades are.
  CombatRoom::Pc(bob, catId)->ApplyDamage(bobId, 30, false);
  r.RunFor(0.5);
  EXPECT_EQ(r.Healths(catId), std::vector<int>(3, full - 30));
  for (auto* p : r.room.peers) {
    PlayerController* copy = CombatRoom::Pc(p, catId);
    ASSERT_TRUE(copy && copy->lastDamageDealer) << p->name;
    EXPECT_EQ(copy->lastDamageDealer->playerID, bobId) << p->name;
  }
}

TEST(ChurnTest, APersonWhoseNumberIsABotsIdKeepsTheirOwnRecordCharacterAndStats) {
  // Room of four with two bots (ids 4 and 5): ann is 1, three people come and
  // go, and bob gets number 5.
  CombatRoom r(2, 2, 0, 4, 3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  ASSERT_EQ(r.Number(bob), 5);
  const int annId = r.Id(ann), bobId = r.Id(bob), bot1 = 5;
  EXPECT_NE(bobId, bot1);
  for (auto* p : r.room.peers) {
    Morvet::GameManager* gm = CombatRoom::Gm(p);
    std::set<int> ids;
    for (auto& rec : gm->GetPlayerList()) EXPECT_TRUE(ids.insert(rec->playerID).second) << "id " << rec->playerID;
    EXPECT_EQ(ids.size(), 4u) << p->name;
    PlayerController* botPc = CombatRoom::Pc(p, bot1);
    ASSERT_NE(botPc, nullptr) << p->name;
    EXPECT_TRUE(botPc->playerInstance->isBot);
    EXPECT_EQ(botPc->playerInstance->playerName, "Bot2");
    EXPECT_FALSE(botPc->isPlayerOurs());
    EXPECT_EQ(CombatRoom::Pc(p, bobId)->playerInstance->playerName, "bclient");
  }
  EXPECT_EQ(CombatRoom::Gm(bob)->ourPlayer.Get(), CombatRoom::Pc(bob, bobId));
  // ann kills the bot: the death is the bot's, on every client.
  CombatRoom::Kill(ann, bot1, annId);
  r.RunFor(1);
  for (auto* p : r.room.peers) {
    Morvet::GameManager* gm = CombatRoom::Gm(p);
    EXPECT_EQ(gm->GetPlayerInstance(bot1)->deaths, 1) << p->name;
    EXPECT_EQ(gm->GetPlayerInstance(bobId)->deaths, 0) << p->name;
    EXPECT_EQ(gm->GetPlayerInstance(annId)->kills, 1) << p->name;
  }
  // And bob's own hits count.
  const int full = CombatRoom::Pc(ann, annId)->characterData()->maxHealth;
  CombatRoom::Pc(bob, annId)->ApplyDamage(bobId, 10, false);
  r.RunFor(0.5);
  EXPECT_EQ(r.Healths(annId), std::vector<int>(2, full - 10));
}

TEST(ChurnTest, ABotInTheAirFallsAfterTheMasterClientLeaves) {
  CombatRoom r(3, 1);
  ASSERT_TRUE(r.ok);
  const int bot = 4;
  r.room.Leave(*r.room.peers[0]);
  auto* bob = r.room.peers[0];
  auto* cat = r.room.peers[1];
  ASSERT_TRUE(r.RunUntil([&] { return bob->client->IsMasterClient(); }, 3));
  r.RunFor(0.2);
  PlayerController* driven = CombatRoom::Pc(bob, bot);
  ASSERT_NE(driven, nullptr);
  EXPECT_TRUE(driven->isMine());
  for (auto* p : r.room.peers) CombatRoom::Pc(p, bot)->Teleport({test::kAirLeft.x, test::kAirLeft.y, 0});
  r.RunFor(1);
  EXPECT_LT(driven->transform().position().y, test::kAirLeft.y - 2) << "it falls on its new master client";
  r.RunFor(0.5);
  EXPECT_LT(CombatRoom::Pc(cat, bot)->transform().position().y, test::kAirLeft.y - 2) << "and everyone sees it";
}

TEST(ChurnTest, ANewMasterClientTakesThePickupsOverAsTheyAre) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  // The leaving master's map goes with its scene: keep its point counts.
  const Morvet::GameMap* map = CombatRoom::Gm(r.master())->getActiveMap();
  const std::size_t weaponPoints = map->weaponSpawnPoints.size(), powerUpPoints = map->powerUpSpawnPoints.size();
  r.room.Leave(*r.room.peers[0]);
  r.RunFor(15);  // past both spawn times
  for (auto* p : r.room.peers) {
    std::map<int, int> weapons, powerUps;
    for (auto* w : p->context->world().FindObjectsOfType<Morvet::WeaponPickup>()) ++weapons[w->spawnPoint()];
    for (auto* u : p->context->world().FindObjectsOfType<Morvet::PowerUpPickup>()) ++powerUps[u->spawnPoint()];
    EXPECT_EQ(weapons.size(), weaponPoints) << p->name;
    EXPECT_EQ(powerUps.size(), powerUpPoints) << p->name;
    for (auto [point, n] : weapons) EXPECT_EQ(n, 1) << p->name << " weapon point " << point;
    for (auto [point, n] : powerUps) EXPECT_EQ(n, 1) << p->name << " power-up point " << point;
  }
}

TEST(ChurnTest, ALateJoinerKnowsHealthAndShieldAndAHitTheOwnerSurvivesKillsNoCopy) {
  CombatRoom r(2, 1, 0, 4);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  const int bot = 4, bobId = r.Id(bob);
  // A shield pack on the bot, a wound on bob: known to those present.
  PlayerController* botHere = CombatRoom::Pc(ann, bot);
  botHere->shield = 25;
  PlayerController* bobHere = CombatRoom::Pc(bob, bobId);
  bobHere->health -= 30;
  auto& cat = r.Join("cclient");
  ASSERT_TRUE(r.room.RunUntil([&] { return CombatRoom::Pc(&cat, bot) && CombatRoom::Pc(&cat, bobId); }, 15));
  r.RunFor(1);
  ASSERT_NE(CombatRoom::Pc(&cat, bot), nullptr);
  EXPECT_EQ(CombatRoom::Pc(&cat, bot)->shield, 25);
  EXPECT_EQ(CombatRoom::Pc(&cat, bot)->health, botHere->health);
  EXPECT_EQ(CombatRoom::Pc(&cat, bobId)->health, bobHere->health);
  // A hit of bob's the shield keeps the bot alive through, on every client.
  const int full = botHere->health;
  CombatRoom::Pc(bob, bot)->ApplyDamage(bobId, full + 10, false);
  r.RunFor(1.5);
  for (auto* p : r.room.peers) {
    ASSERT_EQ(LiveCharacters(p, bot), 1) << p->name;
    EXPECT_EQ(CombatRoom::Pc(p, bot)->health, 15) << p->name;
  }
}

TEST(ChurnTest, ABotRespawnsWithItsIdAndANewMasterClientTakesTheRespawnOver) {
  CombatRoom r(3, 1);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int bot = 4;
  const double respawn = CombatRoom::Gm(ann)->respawnTime;
  // A death with the master client staying: back the respawn time after
  // the body went (a second after the death).
  CombatRoom::Kill(ann, bot, r.Id(ann));
  r.RunFor(1.5);
  for (auto* p : r.room.peers) EXPECT_EQ(LiveCharacters(p, bot), 0) << p->name;
  r.RunFor(respawn - 0.7);
  for (auto* p : r.room.peers) EXPECT_EQ(LiveCharacters(p, bot), 0) << "not before the respawn time";
  r.RunFor(0.6);
  for (auto* p : r.room.peers) EXPECT_EQ(LiveCharacters(p, bot), 1) << p->name;
  ASSERT_NE(CombatRoom::Pc(ann, bot), nullptr);
  EXPECT_TRUE(CombatRoom::Pc(ann, bot)->playerInstance->isBot);

  // A second death; the master client leaves before it removed the body.
  r.RunFor(0.5);
  CombatRoom::Kill(ann, bot, r.Id(ann));
  r.RunFor(0.3);
  r.room.Leave(*ann);
  auto* bob = r.room.peers[0];
  ASSERT_TRUE(r.RunUntil([&] { return bob->client->IsMasterClient(); }, 3));
  r.RunFor(respawn + 2);
  for (auto* p : r.room.peers) {
    EXPECT_EQ(LiveCharacters(p, bot), 1) << p->name;
    int all = 0;
    for (auto& ref : CombatRoom::Gm(p)->playerControllers)
      if (ref && ref->playerID() == bot) ++all;
    EXPECT_EQ(all, 1) << "the dead body is gone on " << p->name;
  }
  PlayerController* back = CombatRoom::Pc(bob, bot);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isMine());
  EXPECT_EQ(back->playerInstance->playerName, "Bot1");
  r.RunFor(respawn);
  for (auto* p : r.room.peers) EXPECT_EQ(LiveCharacters(p, bot), 1) << "made once, by the new master client";
}

}  // namespace
