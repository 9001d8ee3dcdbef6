// Grenades and melee strikes in matches.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "CombatRoom.h"
#include "network/Network.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/combat/Blast.h"
#include "sim/combat/GrenadeController.h"
#include "sim/combat/MeleeWeaponController.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

TEST(GrenadeTest, AGrenadeHurtsEveryoneInReachAndItsThrowerOnlyWhenHurtingSelfIsOn) {
  // The master client owns its own character and both bots: which of them is
  // "self" is the thrower's character alone, whatever client it is on.
  struct Case {
    bool botThrows;  // bot 0 throws, else the master client's own character
    bool hurtingSelf;
  };
  for (const Case k : {Case{true, false}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "bot throws " << k.botThrows << ", hurting self " << k.hurtingSelf);
    CombatRoom r(2, 2);
    ASSERT_TRUE(r.ok);
    auto* ann = r.room.peers[0];
    const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
    const int bot0 = 4, bot1 = 5;  // bot index + room size
    const int thrower = k.botThrows ? bot0 : annId;
    ASSERT_NE(CombatRoom::Pc(ann, bot1), nullptr);
    for (auto* p : r.room.peers) CombatRoom::Gm(p)->allowHurtingSelf = k.hurtingSelf;
    const platform::Vec2 c = test::kAirLeft;
    r.Place(annId, {c.x - 1, c.y}, {c.x, c.y, 0});
    r.Place(bobId, {c.x + 1, c.y}, {c.x, c.y, 0});
    r.Place(bot0, {c.x, c.y + 1}, {c.x, c.y, 0});
    r.Place(bot1, {c.x + 0.5f, c.y - 1.2f}, {c.x, c.y, 0});
    // The thrower's grenade, as its throw makes it, held still where it is.
    platform::GameObject* g = CombatRoom::Gm(ann)->network().Instantiate("Grenade", {c.x, c.y + 0.6f, 0}, 0, 0,
                                                                         {net::Vec2{0, 0}, std::int32_t{thrower}});
    ASSERT_NE(g, nullptr);
    g->GetComponent<Morvet::GrenadeController>()->rg->SetGravityScale(0);
    r.RunFor(2.5);
    for (auto* p : r.room.peers) EXPECT_TRUE(CombatRoom::Grenades(p).empty()) << p->name;  // removed everywhere
    for (int id : {annId, bobId, bot0, bot1}) {
      const auto health = r.Healths(id);
      const int full = CombatRoom::Pc(ann, id)->characterData()->maxHealth;
      EXPECT_EQ(health[0], health[1]) << id;  // alike on both clients
      if (id == thrower && !k.hurtingSelf) {
        EXPECT_EQ(health[0], full) << id;
      } else {
        EXPECT_LT(health[0], full) << id;
        EXPECT_EQ(CombatRoom::Pc(ann, id)->lastDamageDealer->playerID, thrower) << id;
      }
    }
  }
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
  ASSERT_EQ(CombatRoom::Grenades(ann).size(), 1u);
  ASSERT_EQ(CombatRoom::Grenades(bob).size(), 1u);
  const platform::Vec3 mine = CombatRoom::Grenades(ann)[0]->transform().position();
  const platform::Vec3 copy = CombatRoom::Grenades(bob)[0]->transform().position();
  EXPECT_LT(platform::Vec2::Distance(mine.xy(), copy.xy()), 1.0f);
  EXPECT_GT(platform::Vec2::Distance(mine.xy(), CombatRoom::Pc(ann, annId)->grenadePoint->transform().position().xy()),
            0.3f);  // it did fly
  pc->curGrenadeCount = 0;
  pc->OwnerThrowGrenade();  // none left: nothing thrown
  r.room.h.Step(4);
  EXPECT_EQ(CombatRoom::Grenades(ann).size(), 1u);
}

TEST(MeleeTest, AStrikeHitsWhatIsInFrontOnceAndSparesWhatIsBehind) {
  CombatRoom r(3);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]), catId = r.Number(r.room.peers[2]);
  const platform::Vec2 c = test::kAirLeft;
  // Bob and cat stand equally far from the striker, 0.8 to either side, so only the facing set by
  // ann's aim decides who is hit.
  r.Place(bobId, {c.x + 0.8f, c.y}, {c.x, c.y, 0});
  r.Place(catId, {c.x - 0.8f, c.y}, {c.x, c.y, 0});
  r.Place(annId, c, {c.x + 5, c.y + 0.6f, 0});  // facing right
  PlayerController* striker = CombatRoom::Pc(ann, annId);
  // A strike needs a gauge of at least 1. If it were not full here, the first call would do
  // nothing and the test would prove little.
  ASSERT_GE(striker->curMeleeAttackRate, 1.0f);
  striker->OwnerMeleeAttack();
  striker->OwnerMeleeAttack();  // the gauge is empty now: no second strike
  EXPECT_LT(striker->curMeleeAttackRate, 1.0f);
  r.room.h.Step(3);
  EXPECT_TRUE(CombatRoom::Pc(r.room.peers[2], annId)->meleeWeapon->isAttacking);  // the swing shows everywhere
  r.room.h.Step(3);
  // One strike takes 50 of 100. A second strike, or the same one counted again by another client,
  // would take the remaining 50, so this value also proves that the damage lands once.
  EXPECT_EQ(r.Healths(bobId), std::vector<int>(3, 50));
  EXPECT_EQ(r.Healths(catId), std::vector<int>(3, 100));
  EXPECT_EQ(r.Healths(annId), std::vector<int>(3, 100));
}

}  // namespace

namespace {

TEST(GrenadeTest, TheBlastIsFullAtTheColliderFallsOffWithDistanceAndEndsAtTheRadius) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Id(ann), bobId = r.Id(r.room.peers[1]);
  r.Place(annId, test::kAirLeft, {0, 0, 0});
  r.Place(bobId, test::kAirRight, {0, 0, 0});
  PlayerController* target = CombatRoom::Pc(ann, bobId);
  const int full = target->characterData()->maxHealth;
  auto& physics = ann->context->Get<platform::PhysicsWorld>();
  r.RunFor(1);  // every copy stands where it was put
  const platform::Vec2 body = target->transform().position().xy();
  struct Case {
    float offset;  // grenade centre right of the body's position
    bool reaches;
  };
  int lastTaken = 1 << 20;
  for (Case c : {Case{0, true}, Case{1.2f, true}, Case{2.4f, true}, Case{3.6f, false}}) {
    for (auto* p : r.room.peers) {
      CombatRoom::Pc(p, bobId)->health = full;
      CombatRoom::Pc(p, bobId)->shield = 0;
    }
    const platform::Vec2 centre{body.x + c.offset, body.y};
    platform::GameObject* g = CombatRoom::Gm(ann)->network().Instantiate("Grenade", {centre.x, centre.y, 0}, 0, 0,
                                                                         {net::Vec2{0, 0}, std::int32_t{annId}});
    ASSERT_NE(g, nullptr);
    auto* grenade = g->GetComponent<Morvet::GrenadeController>();
    // Held where it is put, and touching nothing, on every client.
    r.room.h.Step(2);
    for (auto* p : r.room.peers)
      for (Morvet::GrenadeController* copy : CombatRoom::Grenades(p)) {
        copy->rg->SetBodyType(platform::BodyType::Static);
        copy->rg->SetPosition(centre);
        copy->transform().SetPosition({centre.x, centre.y, 0});
        for (platform::Collider* col : copy->gameObject().GetComponentsInChildren<platform::Collider>())
          col->SetEnabled(false);
      }
    const float dist = Morvet::BlastHitDistance(physics, centre, grenade->radius, target->gameObject());
    const int damage = grenade->damage;
    const float radius = grenade->radius;
    r.RunFor(2.5);
    ASSERT_TRUE(CombatRoom::Grenades(ann).empty());
    if (!c.reaches) {
      EXPECT_LT(dist, 0) << "the collider lies beyond the radius";
      EXPECT_EQ(r.Healths(bobId), std::vector<int>(2, full));
      continue;
    }
    ASSERT_GE(dist, 0) << c.offset;
    const int taken = full - r.Healths(bobId)[0];
    EXPECT_EQ(r.Healths(bobId)[0], r.Healths(bobId)[1]);
    // The body may settle a hair between the measure and the blast.
    const int expected = static_cast<int>(std::lround((1 - dist / radius) * static_cast<float>(damage)));
    EXPECT_NEAR(taken, expected, 1) << "offset " << c.offset << " met at " << dist;
    if (c.offset == 0) {
      EXPECT_GE(taken, damage - 1) << "(all but) the whole damage at the collider";
    }
    EXPECT_LT(taken, lastTaken) << "less further out";
    lastTaken = taken;
  }
  EXPECT_EQ(Morvet::BlastDamage(0, 3, 90), 90) << "met at the centre: all of it";
  EXPECT_EQ(Morvet::BlastDamage(3, 3, 90), 0) << "met exactly at the radius: nothing";
  EXPECT_EQ(Morvet::BlastDamage(1.5f, 3, 90), 45);
}

}  // namespace
