// Hits, the shield, explosions, deaths and their reports in matches.
#include <gtest/gtest.h>

#include <vector>

#include "CombatRoom.h"
#include "net/Protocol.h"
#include "platform/network/NetworkView.h"
#include "platform/ui/Text.h"
#include "sim/combat/ObjectPooler.h"
#include "view/effects/DamagePopup.h"
#include "view/effects/EffectPlayer.h"
#include "view/hud/UIManager.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

// Active damage numbers on `p` showing `value`.
int PopupsShowing(CombatRoom::Peer* p, int value) {
  int n = 0;
  auto* pool = p->context->world().FindObjectOfType<Morvet::EffectPlayer>()->pooler->FindPool("DamagePopup");
  for (auto& obj : pool->pooledObjects)
    if (obj && obj->activeSelf())
      if (auto* d = obj->GetComponent<Morvet::DamagePopup>();
          d && d->damageText && d->damageText->text == std::to_string(value))
        ++n;
  return n;
}

void SetOnEveryCopy(CombatRoom& r, int id, int health, int shield) {
  for (auto* p : r.room.peers) {
    PlayerController* pc = CombatRoom::Pc(p, id);
    pc->health = health;
    pc->shield = shield;
  }
}

TEST(DamageTest, TheShieldAbsorbsFirstAndThePopupShowsTheWholeHit) {
  struct Case {
    int shield, damage, health, shieldAfter, healthAfter;
  };
  const Case cases[] = {
      {30, 50, 100, 0, 80},   // the rest goes through
      {50, 50, 100, 0, 100},  // exactly absorbed
      {80, 50, 100, 30, 100},
      {0, 120, 100, 0, -20},  // not clamped at 0 (the death follows)
  };
  for (const Case& c : cases) {
    CombatRoom r(2);
    ASSERT_TRUE(r.ok);
    auto* ann = r.room.peers[0];
    const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
    SetOnEveryCopy(r, bobId, c.health, c.shield);
    CombatRoom::Pc(ann, bobId)->ApplyDamage(annId, c.damage, false);
    r.room.h.Step(4);
    for (auto* p : r.room.peers) {
      PlayerController* bob = CombatRoom::Pc(p, bobId);
      if (c.healthAfter <= 0) {
        EXPECT_EQ(bob, nullptr) << "dead on " << p->name;  // every copy saw the death
        continue;
      }
      EXPECT_EQ(bob->shield, c.shieldAfter) << c.shield << "/" << c.damage << " on " << p->name;
      EXPECT_EQ(bob->health, c.healthAfter) << c.shield << "/" << c.damage << " on " << p->name;
      EXPECT_EQ(bob->lastDamageDealer->playerID, annId);
      EXPECT_EQ(PopupsShowing(p, c.damage), 1) << p->name;
    }
  }
}

TEST(DamageTest, AHitOnAnInvulnerableCharacterChangesNothing) {
  CombatRoom r(2, 0, /*invulnerability=*/20);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  CombatRoom::Pc(ann, bobId)->ApplyDamage(annId, 40, false);
  r.room.h.Step(4);
  for (auto* p : r.room.peers) {
    PlayerController* bob = CombatRoom::Pc(p, bobId);
    EXPECT_EQ(bob->health, bob->characterData()->maxHealth);
    EXPECT_EQ(bob->lastDamageDealer, nullptr);
    EXPECT_EQ(PopupsShowing(p, 40), 0);
  }
}

TEST(DamageTest, AHitInTheNameOfSomeoneElseIsRefused) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* cat = r.room.peers[2];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  // cat's client claims the hit is ann's.
  CombatRoom::Pc(cat, bobId)->ApplyDamage(annId, 40, false);
  r.room.h.Step(4);
  for (int h : r.Healths(bobId)) EXPECT_EQ(h, 100);
  // A call with the wrong arguments is dropped too.
  CombatRoom::Pc(ann, bobId)->view()->Rpc("Hurt", net::Target::All, {std::int32_t{annId}, 40.0f, false});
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
    int corpses = 0;
    for (auto& ref : CombatRoom::Gm(p)->playerControllers)
      if (ref && ref->isDead && ref->playerID() == bobId) ++corpses;
    EXPECT_EQ(corpses, 0) << p->name;
  }
}

TEST(DamageTest, ADeathWhoseAttackerHasLeftCountsAsTheVictimsOwn) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* cat = r.room.peers[2];
  const int bobId = r.Number(r.room.peers[1]), catId = r.Number(cat);
  cat->client->LeaveRoom();
  r.room.h.Step(10);
  ASSERT_EQ(CombatRoom::Gm(ann)->GetPlayerInstance(catId), nullptr);
  // cat's last hit arrives only now, on every remaining client.
  for (auto* p : {ann, r.room.peers[1]}) CombatRoom::Pc(p, bobId)->Hurt(catId, 500, false);
  r.room.h.Step(4);
  const auto* record = CombatRoom::Gm(ann)->GetPlayerInstance(bobId);
  EXPECT_EQ(record->deaths, 1);
  EXPECT_EQ(record->otherScore, -1);  // reported with itself as the killer
  EXPECT_EQ(record->kills, 0);
}

TEST(DamageTest, ALateJoinerGetsTheBufferedHits) {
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
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(3, 45));
}

TEST(DamageTest, KillsInARowGiveTheMultikillBonusOnTheKillersClient) {
  CombatRoom r(4);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann);
  auto* gm = CombatRoom::Gm(ann);
  gm->multiKillMessages = {{true, "k1", 5}, {true, "k2", 10}};  // longer chains use the last entry
  std::vector<int> chained;                                     // as the killer's client tells its HUD
  gm->events.localMultikill.Add([&](int count) { chained.push_back(count); });
  for (int victim = 1; victim < 4; ++victim) {
    const int id = r.Number(r.room.peers[static_cast<std::size_t>(victim)]);
    CombatRoom::Kill(ann, id, annId);
    r.room.h.Step(3);
  }
  EXPECT_EQ(CombatRoom::Pc(ann, annId)->curMultikill, 3);
  EXPECT_EQ(gm->GetPlayerInstance(annId)->kills, 3);
  EXPECT_EQ(gm->GetPlayerInstance(annId)->otherScore, 20);  // entry 1 twice, entry 0 never
  EXPECT_EQ(chained, (std::vector<int>{1, 2, 3}));
  auto* hud = ann->context->world().FindObjectOfType<Morvet::UIManager>();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->multikillPopup->activeSelf());
  EXPECT_NE(hud->multikillText->text.find("(+11)"), std::string::npos) << hud->multikillText->text;
  r.RunFor(gm->multikillDuration + 0.5);
  EXPECT_EQ(CombatRoom::Pc(ann, annId)->curMultikill, 0);
}

}  // namespace
