// Grenades and melee strikes in matches.
#include <gtest/gtest.h>

#include <set>

#include "CombatRoom.h"
#include "platform/audio/AudioSource.h"
#include "platform/network/Network.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/MeleeWeaponController.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

std::vector<Morvet::GrenadeController*> Grenades(CombatRoom::Peer* p) {
  return p->context->world().FindObjectsOfType<Morvet::GrenadeController>();
}

TEST(GrenadeTest, ABotsGrenadeSparesTheMastersCharacterAndTheBotsAndHurtsTheOtherHuman) {
  CombatRoom r(2, 2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  const int bot0 = 4, bot1 = 5;  // bot index + room size
  ASSERT_NE(CombatRoom::Pc(ann, bot1), nullptr);
  const platform::Vec2 c = test::kAirLeft;
  r.Place(annId, {c.x - 1, c.y}, {c.x, c.y, 0});
  r.Place(bobId, {c.x + 1, c.y}, {c.x, c.y, 0});
  r.Place(bot0, {c.x, c.y + 1}, {c.x, c.y, 0});
  r.Place(bot1, {c.x + 0.5f, c.y - 1.2f}, {c.x, c.y, 0});
  // The bot's grenade, as its throw makes it, held still where it is.
  platform::GameObject* g = CombatRoom::Gm(ann)->network().Instantiate("Grenade", {c.x, c.y + 0.6f, 0}, 0, 0,
                                                                       {net::Vec2{0, 0}, std::int32_t{bot0}});
  ASSERT_NE(g, nullptr);
  g->GetComponent<Morvet::GrenadeController>()->rg->SetGravityScale(0);
  r.RunFor(2.5);
  for (auto* p : r.room.peers) EXPECT_TRUE(Grenades(p).empty()) << p->name;  // removed everywhere
  for (int spared : {annId, bot0, bot1}) {
    const int full = CombatRoom::Pc(ann, spared)->characterData()->maxHealth;
    EXPECT_EQ(r.Healths(spared), std::vector<int>(2, full)) << spared;
  }
  const auto bob = r.Healths(bobId);
  EXPECT_EQ(bob[0], bob[1]);
  EXPECT_LT(bob[0], 100);
  EXPECT_EQ(CombatRoom::Pc(ann, bobId)->lastDamageDealer->playerID, bot0);
}

TEST(GrenadeTest, AThrownGrenadeFollowsItsOwnerOnTheOtherClients) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  auto* bob = r.room.peers[1];
  const int annId = r.Number(ann);
  PlayerController* pc = CombatRoom::Pc(ann, annId);
  const int before = pc->curGrenadeCount;
  ASSERT_GT(before, 0);
  pc->OwnerThrowGrenade();
  EXPECT_EQ(pc->curGrenadeCount, before - 1);
  r.room.h.Step(12);
  ASSERT_EQ(Grenades(ann).size(), 1u);
  ASSERT_EQ(Grenades(bob).size(), 1u);
  const platform::Vec3 mine = Grenades(ann)[0]->transform().position();
  const platform::Vec3 copy = Grenades(bob)[0]->transform().position();
  EXPECT_LT(platform::Vec2::Distance(mine.xy(), copy.xy()), 1.0f);
  EXPECT_GT(platform::Vec2::Distance(mine.xy(), CombatRoom::Pc(ann, annId)->grenadePoint->transform().position().xy()),
            0.3f);  // it did fly
  pc->curGrenadeCount = 0;
  pc->OwnerThrowGrenade();  // none left: nothing thrown
  r.room.h.Step(4);
  EXPECT_EQ(Grenades(ann).size(), 1u);
}

TEST(MeleeTest, AStrikeHitsWhatIsInFrontOnceAndSparesWhatIsBehind) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]), catId = r.Number(r.room.peers[2]);
  const platform::Vec2 c = test::kAirLeft;
  r.Place(bobId, {c.x + 0.8f, c.y}, {c.x, c.y, 0});
  r.Place(catId, {c.x - 0.8f, c.y}, {c.x, c.y, 0});
  r.Place(annId, c, {c.x + 5, c.y + 0.6f, 0});  // facing right
  PlayerController* striker = CombatRoom::Pc(ann, annId);
  ASSERT_GE(striker->curMeleeAttackRate, 1.0f);
  striker->OwnerMeleeAttack();
  striker->OwnerMeleeAttack();  // the gauge is empty now: no second strike
  EXPECT_LT(striker->curMeleeAttackRate, 1.0f);
  r.room.h.Step(3);
  EXPECT_TRUE(CombatRoom::Pc(r.room.peers[2], annId)->meleeWeapon->isAttacking);  // the swing shows everywhere
  r.room.h.Step(3);
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(3, 50));
  EXPECT_EQ(r.Healths(catId), std::vector<int>(3, 100));
  EXPECT_EQ(r.Healths(annId), std::vector<int>(3, 100));
}

TEST(MeleeTest, AStrikeOnAnInvulnerableCharacterDoesNothingAndShowsNoHit) {
  CombatRoom r(2, 0, /*invulnerability=*/20);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
  const platform::Vec2 c = test::kAirLeft;
  r.Place(bobId, {c.x + 0.8f, c.y}, {c.x, c.y, 0});
  r.Place(annId, c, {c.x + 5, c.y + 0.6f, 0});
  CombatRoom::Pc(ann, annId)->OwnerMeleeAttack();
  r.room.h.Step(3);
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(2, 100));
  for (auto& obj : CombatRoom::Gm(ann)->pooler->FindPool("BodyHit")->pooledObjects) EXPECT_FALSE(obj->activeSelf());
}

}  // namespace

namespace {

TEST(GrenadeTest, BouncesClickOnEveryClientButNotOnTheHumanThrowersOwnCharacter) {
  CombatRoom r(2);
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
      for (auto* copy : Grenades(r.room.peers[k]))
        for (auto& shot : copy->aus->oneShots())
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
