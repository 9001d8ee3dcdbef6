// What the view shows and plays of combat in matches of dressed game clients
// on the multi-client harness: damage numbers, the multikill popup, hit
// bursts, the dry-fire click and grenade bounces.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"
#include "scenes/DressedRooms.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/ObjectPooler.h"
#include "view/effects/DamagePopup.h"
#include "view/effects/EffectPlayer.h"
#include "view/hud/UIManager.h"

using Morvet::PlayerController;
using test::CombatRoom;
using test::DressedCombatRoom;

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

// The sound source the view gave a character.
platform::AudioSource* AusOf(Morvet::PlayerController* pc) { return pc->GetComponent<platform::AudioSource>(); }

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
    DressedCombatRoom r(2);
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
  DressedCombatRoom r(2, 0, /*invulnerability=*/20);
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

TEST(DamageTest, KillsInARowGiveTheMultikillBonusOnTheKillersClient) {
  DressedCombatRoom r(4);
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

TEST(MeleeTest, AStrikeOnAnInvulnerableCharacterDoesNothingAndShowsNoHit) {
  DressedCombatRoom r(2, 0, /*invulnerability=*/20);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  const platform::Vec2 c = test::kAirLeft;
  r.Place(bobId, {c.x + 0.8f, c.y}, {c.x, c.y, 0});
  r.Place(annId, c, {c.x + 5, c.y + 0.6f, 0});
  CombatRoom::Pc(ann, annId)->OwnerMeleeAttack();
  r.room.h.Step(3);
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(2, 100));
  auto* effects = ann->context->world().FindObjectOfType<Morvet::EffectPlayer>();
  for (auto& obj : effects->pooler->FindPool("BodyHit")->pooledObjects) EXPECT_FALSE(obj->activeSelf());
}

TEST(WeaponTest, AnEmptyWeaponClicksOncePerPress) {
  DressedCombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann);
  PlayerController* pc = CombatRoom::Pc(ann, annId);
  pc->curWeapon->curAmmo = 0;
  bool held = false;
  CombatRoom::Trigger(ann, [&] { return held; });
  std::set<std::uint64_t> clicks;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      r.room.h.Step();
      for (auto& shot : AusOf(pc)->oneShots())
        if (shot.clip && shot.clip->path.find("dry_fire") != std::string::npos) clicks.insert(shot.id);
      EXPECT_EQ(CombatRoom::Flying(ann), 0);
    }
  };
  held = true;
  run(40);  // the gauge cycles five times
  EXPECT_EQ(clicks.size(), 1u);
  held = false;
  run(2);
  held = true;
  run(10);
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_EQ(pc->curWeapon->curAmmo, 0);
}

TEST(GrenadeTest, BouncesClickOnEveryClientButNotOnTheHumanThrowersOwnCharacter) {
  DressedCombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann);
  r.Place(annId, {33, 10}, {34, 10, 0});  // over the middle floor, under nothing
  // ann's grenade dropped onto her own head, then on to the floor below.
  platform::GameObject* g = CombatRoom::Gm(ann)->network().Instantiate("Grenade", {33.42f, 12.5f, 0}, 0, 0,
                                                                       {net::Vec2{0, 0}, std::int32_t{annId}});
  ASSERT_NE(g, nullptr);
  std::vector<std::set<std::uint64_t>> clicks(2);
  std::vector<int> clicksOverHead(2, 0);
  for (int i = 0; i < 55; ++i) {
    r.room.h.Step();
    for (std::size_t k = 0; k < 2; ++k)
      for (auto* copy : CombatRoom::Grenades(r.room.peers[k]))
        for (auto& shot : copy->GetComponent<platform::AudioSource>()->oneShots())
          if (shot.clip && shot.clip->path.find("grenade_bounce") != std::string::npos &&
              clicks[k].insert(shot.id).second && copy->transform().position().y > 9)
            ++clicksOverHead[k];
  }

  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(clicksOverHead[k], 0) << k;
    EXPECT_GE(clicks[k].size(), 1u) << k;  // the floor clicks everywhere
  }
}

}  // namespace
