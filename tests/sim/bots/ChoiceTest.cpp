// The bot brain's choices in a running match on the master client: no target
// while everyone is invulnerable, the nearest other character afterwards, a
// strike in melee range, fetching a weapon, wandering inside the playfield.
#include <gtest/gtest.h>

#include <limits>

#include "persistence/PreferenceKeys.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/data/Helper.h"
#include "sim/items/WeaponPickup.h"
#include "sim/match/MatchRoom.h"

using Morvet::AIController;
using Morvet::PlayerController;
using test::MatchRoom;

namespace {

struct ChoiceTest : ::testing::Test {
  MatchRoom room{4, 60};
  MatchRoom::Peer* ann = nullptr;
  void SetUp() override {
    // A practised player: the bots measure distances as they are (a newcomer
    // would seem nearer to them).
    room.onClientMade = [](MatchRoom::Peer& p) {
      p.context->Get<platform::PrefStore>().SetInt(Morvet::PreferenceKeys::MatchesPlayed, 40);
      p.context->Get<platform::PrefStore>().SetInt(Morvet::PreferenceKeys::KillsInMatches, 400);
    };
    ann = &room.Join("ann");
    room.AddBots(3);
    room.Start();
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  }
  Morvet::GameManager* gm() { return MatchRoom::Gm(ann); }
  std::vector<PlayerController*> Bots() {
    std::vector<PlayerController*> out;
    for (auto& ref : gm()->playerControllers)
      if (PlayerController* pc = ref.Get(); pc && pc->isBot() && !pc->isDead) out.push_back(pc);
    return out;
  }
};

TEST_F(ChoiceTest, TargetsTheNearestVulnerableCharacterAndStrikesInRange) {
  auto bots = Bots();
  ASSERT_EQ(bots.size(), 3u);
  AIController* brain = bots[0]->ai.Get();
  ASSERT_NE(brain, nullptr);
  EXPECT_TRUE(brain->isActiveAndEnabled());
  // Everyone has just spawned: invulnerable, so nobody is a target.
  brain->GetNearestPlayer();
  EXPECT_FALSE(brain->nearestPlayer);
  room.RunFor(gm()->invulnerabilityDuration + 0.5);
  bots = Bots();
  ASSERT_GE(bots.size(), 2u);
  brain = bots[0]->ai.Get();
  brain->GetNearestPlayer();
  PlayerController* expected = nullptr;
  float best = std::numeric_limits<float>::max();
  for (auto& ref : gm()->playerControllers) {
    PlayerController* pc = ref.Get();
    if (!pc || pc == bots[0] || pc->invulnerable()) continue;
    float d = Morvet::Helper::GetDistance(bots[0]->transform().position(), pc->transform().position());
    if (d < best) {
      best = d;
      expected = pc;
    }
  }
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(brain->nearestPlayer.Get(), expected);
  // Put the target right next to the bot on the ground: it stands and
  // strikes (in the air it would keep steering).
  Morvet::MovementController* mc = bots[0]->movementController.Get();
  ASSERT_TRUE(room.RunUntil([&] { return mc->isGrounded(); }, 5));
  platform::Vec3 at = bots[0]->transform().position();
  expected->Teleport({at.x + 0.5f, at.y, 0});
  brain->GetNearestPlayer();
  ASSERT_EQ(brain->nearestPlayer.Get(), expected);
  brain->Attack();
  EXPECT_TRUE(brain->doMeleeAttack);
  EXPECT_FALSE(brain->doShoot);
  EXPECT_EQ(brain->xMovement, 0);
}

TEST_F(ChoiceTest, FetchesAWeaponInSightAndWandersInsideThePlayfield) {
  // Wait for the spawner's first weapon pickup.
  Morvet::WeaponPickup* pickup = nullptr;
  ASSERT_TRUE(room.RunUntil(
      [&] {
        pickup = ann->context->world().FindObjectOfType<Morvet::WeaponPickup>();
        return pickup != nullptr;
      },
      30));
  PlayerController* bot = Bots().at(0);
  AIController* brain = bot->ai.Get();
  const platform::Vec3 p = pickup->transform().position();
  bot->Teleport({p.x + 1.0f, p.y, 0});
  room.h.Step(1);  // the brain refreshes its sight range
  brain->FindAWeapon();
  EXPECT_EQ(brain->nearestWeapon.Get(), pickup);
  // Wander points stay inside the map's playfield. A step keeps the point
  // it had at times: only the points the steps choose count.
  Morvet::GameMap* map = gm()->maps[gm()->chosenMap].Get();
  const platform::Vec3 unchosen{1e6f, 1e6f, 0};
  int chosen = 0;
  for (int i = 0; i < 50; ++i) {
    brain->SetWanderPos(unchosen);
    brain->DoStep();
    const platform::Vec3 w = brain->wanderPos();
    if (w == unchosen) continue;
    ++chosen;
    EXPECT_GE(w.x, map->boundOffset.x - map->bounds.x);
    EXPECT_LE(w.x, map->boundOffset.x + map->bounds.x);
    EXPECT_GE(w.y, map->boundOffset.y - map->bounds.y);
    EXPECT_LE(w.y, map->boundOffset.y + map->bounds.y);
  }
  EXPECT_GT(chosen, 5) << "two steps in five choose a wander point";
}

TEST_F(ChoiceTest, AnArmedBotShootsOnlyAtATargetInSightAndWithinItsRange) {
  room.RunFor(gm()->invulnerabilityDuration + 0.5);
  auto bots = Bots();
  ASSERT_GE(bots.size(), 2u);
  PlayerController* bot = bots[0];
  PlayerController* target = bots[1];
  AIController* brain = bot->ai.Get();
  ASSERT_TRUE(brain->HasWeaponAndAmmo());
  for (PlayerController* pc : {bot, target}) pc->movementController->body()->SetGravityScale(0);
  const platform::Vec2 from{20, 33};  // open air over the first map
  auto attackAt = [&](float dx) {
    bot->Teleport({from.x, from.y, 0});
    target->Teleport({from.x + dx, from.y, 0});
    for (PlayerController* pc : {bot, target}) pc->movementController->SetVelocity({});
    room.h.Step(1);  // the brain takes its sight range from the held weapon
    brain->nearestPlayer = target;
    brain->doShoot = false;
    brain->Attack();
    return brain->doShoot;
  };
  EXPECT_TRUE(attackAt(4)) << "in sight and in range";
  const float range = brain->curSightRange();
  ASSERT_GT(range, 4);
  EXPECT_TRUE(attackAt(range - 0.5f)) << "just within its range";
  EXPECT_FALSE(attackAt(range + 1.5f)) << "beyond its range";
  // A wall between them.
  platform::GameObject* wall = ann->context->world().CreateObject("Wall");
  wall->transform().SetPosition({from.x + 2, from.y + 0.5f, 0});
  wall->AddComponent<platform::BoxCollider2D>(platform::Vec2{0.4f, 6});
  room.h.Step(1);
  EXPECT_FALSE(attackAt(4)) << "behind a wall";
  EXPECT_FALSE(brain->doMeleeAttack) << "nor strikes from afar";
}

TEST_F(ChoiceTest, AggressivenessStaysAtLeastOne) {
  for (PlayerController* bot : Bots()) EXPECT_GE(bot->ai->aggressiveness, 1);
}

}  // namespace
