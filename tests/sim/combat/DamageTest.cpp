// Hits and deaths in matches: refused hits, dead-zone falls, deaths whose
// attacker left, multikill bonuses and the hits a late joiner gets.
#include <gtest/gtest.h>

#include <vector>

#include "CombatRoom.h"
#include "net/Protocol.h"
#include "network/NetworkView.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/match/MatchEvents.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

TEST(DamageTest, AHitInTheNameOfSomeoneElseIsRefused) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* cat = r.room.peers[2];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  // cat's client claims the hit is ann's.
  CombatRoom::Pc(cat, bobId)->ApplyDamage(annId, 40, false);
  r.room.h.Step(4);
  // Healths gives -999 for a client without a living copy, so comparing with 100 also catches a
  // death.
  for (int h : r.Healths(bobId)) EXPECT_EQ(h, 100);
  // A call with the wrong arguments is dropped too.
  CombatRoom::Pc(ann, bobId)->view()->Rpc("Hurt", net::Target::All, {std::int32_t{annId}, 40.0f, false});
  // Here ann sends under her own id; what is wrong is the damage, a float where the other calls
  // pass an integer.
  r.room.h.Step(4);
  for (int h : r.Healths(bobId)) EXPECT_EQ(h, 100);
}

TEST(DamageTest, ADeadZoneFallIsASuicide) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  const int annId = r.Number(ann), bobId = r.Number(bob);
  // ann hurt bob just before the fall: the fall still counts as bob's own.
  CombatRoom::Pc(ann, bobId)->ApplyDamage(annId, 10, false);
  r.room.h.Step(4);
  // Place turns gravity off and teleports every copy, so bob dies from where he stands, not from
  // falling. Once he is dead Pc no longer finds him, and the wait inside Place can end only by its
  // time limit.
  r.Place(bobId, {30, -1}, {31, -1, 0});
  r.RunFor(0.5);
  for (auto* p : r.room.peers) EXPECT_EQ(CombatRoom::Pc(p, bobId), nullptr) << p->name;
  const auto* record = CombatRoom::Gm(ann)->GetPlayerInstance(bobId);
  EXPECT_EQ(record->deaths, 1);
  EXPECT_EQ(record->otherScore, -1);
  EXPECT_EQ(CombatRoom::Gm(ann)->GetPlayerInstance(annId)->kills, 0);
  EXPECT_EQ(CombatRoom::Pc(ann, annId)->curMultikill, 0);
  r.RunFor(1.5);  // the owner removed the dead character everywhere
  for (auto* p : r.room.peers) {
    // Counted from playerControllers directly, because Pc would hide the very bodies looked for.
    int corpses = 0;
    for (auto& ref : CombatRoom::Gm(p)->playerControllers)
      if (ref && ref->isDead && ref->playerID() == bobId) ++corpses;
    EXPECT_EQ(corpses, 0) << p->name;
  }
}

TEST(DamageTest, ADeathWhoseAttackerHasLeftIsADeathAndNoSuicide) {
  std::vector<Morvet::MatchKill> feed;  // what each remaining client passes to its kill feed
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  auto* cat = r.room.peers[2];
  const int bobId = r.Number(bob), catId = r.Number(cat);
  cat->client->LeaveRoom();
  r.room.h.Step(10);
  ASSERT_EQ(CombatRoom::Gm(ann)->GetPlayerInstance(catId), nullptr);
  for (auto* p : {ann, bob})
    CombatRoom::Gm(p)->events.kill.Add([&feed](const Morvet::MatchKill& k) { feed.push_back(k); });
  // cat's last hit arrives only now, on every remaining client.
  for (auto* p : {ann, bob}) CombatRoom::Pc(p, bobId)->Hurt(catId, 500, false);
  r.room.h.Step(4);
  for (auto* p : {ann, bob}) {
    const auto* record = CombatRoom::Gm(p)->GetPlayerInstance(bobId);
    EXPECT_EQ(record->deaths, 1) << p->name;
    EXPECT_EQ(record->otherScore, 0) << p->name;  // no point off: not a suicide
    EXPECT_EQ(record->kills, 0) << p->name;
  }
  // The feed gets the victim and no killer: it names no suicide.
  ASSERT_EQ(feed.size(), 2u);
  for (const auto& k : feed) {
    ASSERT_NE(k.dying, nullptr);
    EXPECT_EQ(k.dying->playerID, bobId);
    EXPECT_EQ(k.killer, nullptr);
  }
}

TEST(DamageTest, AMultikillBonusOfAPersonOnAnotherClientThanTheMastersIsPublished) {
  std::vector<int> popups;  // the chain counts bob's own client shows
  CombatRoom r(3, 1);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];  // master
  auto* bob = r.room.peers[1];
  auto* cat = r.room.peers[2];
  const int annId = r.Number(ann), bobId = r.Number(bob), catId = r.Number(cat), bot = 4;
  CombatRoom::Gm(bob)->events.localMultikill.Add([&popups](int n) { popups.push_back(n); });
  // Three kills in a row by bob, decided on bob's client: a double (+1) and
  // a triple (+2) kill.
  for (int victim : {catId, bot, annId}) {
    CombatRoom::Kill(bob, victim, bobId);
    r.room.h.Step(6);
  }
  r.RunFor(0.5);
  EXPECT_EQ(popups, (std::vector<int>{1, 2, 3}));
  for (auto* p : r.room.peers) {
    const net::Player* published = p->client->FindPlayer(bob->client->LocalNumber());
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(Morvet::ReadInt(published->props, "otherScore", false), 3) << p->name;
    EXPECT_EQ(Morvet::ReadInt(published->props, "kills", false), 3) << p->name;
    EXPECT_EQ(CombatRoom::Gm(p)->GetPlayerInstance(bobId)->otherScore, 3) << p->name;
  }
  // The chain runs out on every client that counts it: a kill after the
  // window is a first kill again, with no bonus.
  r.RunFor(CombatRoom::Gm(ann)->multikillDuration + CombatRoom::Gm(ann)->respawnTime + 1);
  ASSERT_NE(CombatRoom::Pc(bob, catId), nullptr);  // cat is back
  CombatRoom::Kill(bob, catId, bobId);
  r.RunFor(0.5);
  EXPECT_EQ(popups.back(), 1);
  for (auto* p : r.room.peers) {
    EXPECT_EQ(CombatRoom::Gm(p)->GetPlayerInstance(bobId)->kills, 4) << p->name;
    EXPECT_EQ(CombatRoom::Gm(p)->GetPlayerInstance(bobId)->otherScore, 3) << p->name;
  }
}

TEST(DamageTest, ALateJoinerGetsTheBufferedHits) {
  // Without the third seat the room would be sized for its two humans and cat could not join.
  CombatRoom r(2, 0, 0, /*maxPlayers=*/3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  CombatRoom::Pc(ann, bobId)->ApplyDamage(annId, 30, false);
  CombatRoom::Pc(ann, bobId)->ApplyDamage(annId, 25, false);
  r.room.h.Step(4);
  auto& cat = r.Join("cat");
  ASSERT_TRUE(r.RunUntil([&] { return CombatRoom::Pc(&cat, bobId) != nullptr; }, 5));
  r.RunFor(0.5);
  // Both hits landed before cat joined: 100 - 30 - 25 = 45, on all three clients.
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(3, 45));
}

}  // namespace
