// The character blueprint's simulation half on its own: built and played with
// nothing of the view linked (this target links the simulation alone), it
// walks, jumps, takes a hit and dies, and tells all of it through the
// character events.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Animator.h"
#include "sim/bots/AIController.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/match/GameManager.h"

using namespace Morvet;

namespace {

constexpr float kFrame = 0.02f;  // one physics step per frame

struct CharacterAloneTest : ::testing::Test {
  platform::Context ctx{platform::ContextOptions{"alone", 1, std::make_shared<platform::VirtualClock>()}};
  platform::World& world = ctx.world();
  GameManager* gm = nullptr;
  PlayerController* pc = nullptr;
  CharacterEvents& events = CharacterEvents::Of(ctx);
  std::vector<CharacterMotion> motions;
  int jumps = 0, landings = 0, hurts = 0, protectionEnds = 0;

  void SetUp() override {
    platform::GameObject* ground = world.CreateObject("Ground");
    ground->transform().localPosition = {0, -0.5f, 0};
    ground->AddComponent<platform::BoxCollider2D>(platform::Vec2{40, 1});
    gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->invulnerabilityDuration = 0.5f;
    gm->deadZone = false;
    events.motion.Add([this](const CharacterMotion& m) { motions.push_back(m); });
    events.jumped.Add([this](PlayerController*) { ++jumps; });
    events.landed.Add([this](PlayerController*) { ++landings; });
    events.hurt.Add([this](const CharacterHurt&) { ++hurts; });
    events.invulnerabilityEnded.Add([this](PlayerController*) { ++protectionEnds; });

    RegisterCharacterSimulation(world);
    platform::GameObject* o = world.Instantiate(kCharacterBlueprint, {0, 0.05f, 0});
    ASSERT_NE(o, nullptr);
    pc = o->GetComponent<PlayerController>();
    ASSERT_NE(pc, nullptr);
    // Driven by hand here, not by its bot brain (a character made outside a
    // room counts as the room's, a bot's).
    pc->ai->SetEnabled(false);
    pc->ai = {};
    Run(5);
    gm->gameStarted = true;
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) ctx.Tick(kFrame);
  }
  const CharacterMotion& motion() const { return motions.back(); }
};

TEST_F(CharacterAloneTest, HasTheSimulationsPartsAndNothingOfTheView) {
  ASSERT_FALSE(pc->characters.empty());
  EXPECT_TRUE(pc->characterData());
  EXPECT_TRUE(pc->movementController && pc->weaponHandler && pc->grenadePoint && pc->meleeWeapon);
  EXPECT_EQ(pc->health, pc->characterData()->maxHealth);
  EXPECT_TRUE(pc->gameObject().GetComponentsInChildren<platform::AudioSource>(true).empty());
  EXPECT_TRUE(pc->gameObject().GetComponentsInChildren<platform::Animator>(true).empty());
}

TEST_F(CharacterAloneTest, WalksJumpsTakesAHitAndDiesTellingEachThroughItsEvents) {
  // Walking.
  const float x0 = pc->movementController->position().x;
  pc->xInput = 1;
  Run(25);
  EXPECT_GT(pc->movementController->position().x, x0 + 1);
  ASSERT_FALSE(motions.empty());
  EXPECT_TRUE(motion().moving);
  EXPECT_FLOAT_EQ(motion().pace, 1);
  EXPECT_FALSE(motion().falling);
  const std::size_t told = motions.size();
  Run(5);
  EXPECT_EQ(motions.size(), told) << "an unchanged motion is told once";

  // A jump, up and down again.
  pc->xInput = 0;
  Run(5);
  EXPECT_FALSE(motion().moving);
  pc->Jump();
  EXPECT_EQ(jumps, 1);
  EXPECT_GT(pc->movementController->velocity().y, 0);
  bool fell = false;
  for (int i = 0; i < 150 && landings == 0; ++i) {
    Run(1);
    fell = fell || motion().falling;
  }
  EXPECT_TRUE(fell);
  EXPECT_EQ(landings, 1);
  EXPECT_FALSE(motion().falling);

  // The spawn protection is over by now: a hit takes health.
  EXPECT_EQ(protectionEnds, 1);
  const int full = pc->health;
  pc->Hurt(7, 30, false);
  EXPECT_EQ(hurts, 1);
  EXPECT_EQ(pc->health, full - 30);

  // A hit beyond its health kills it.
  pc->Hurt(7, full, false);
  Run(1);
  EXPECT_TRUE(pc->isDead);
  EXPECT_TRUE(motion().dead);
  EXPECT_EQ(pc->movementController.Get(), nullptr) << "a dead body leaves the physics";
}

}  // namespace
