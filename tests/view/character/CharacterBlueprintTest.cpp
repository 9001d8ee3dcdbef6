// The character blueprint's bodies: which body shows for a participant's
// character and for the menu preview, and the parts the view's dresser adds
// and drives from the events.
#include <gtest/gtest.h>

#include <memory>

#include "persistence/DataCarrier.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/resources/Resources.h"
#include "scenes/CharacterBlueprint.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/data/CharacterData.h"
#include "view/character/CharacterDresser.h"
#include "view/character/CharacterLook.h"
#include "view/combat/CombatSounds.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/FootstepsAudioManager.h"

using namespace Morvet;

namespace {

struct BlueprintTest : ::testing::Test {
  platform::Context ctx{platform::ContextOptions{"bp", 1, std::make_shared<platform::VirtualClock>()}};
  BlueprintTest() { RegisterCharacterBlueprint(ctx.world()); }

  static int ShownBody(const PlayerController& pc) {
    int shown = -1, count = 0;
    const CharacterLook* look = CharacterLookOf(pc);
    for (int i = 0; i < static_cast<int>(pc.characters.size()); ++i)
      if (look->legs[static_cast<std::size_t>(i)]->gameObject().activeSelf()) {
        shown = i;
        ++count;
      }
    return count == 1 ? shown : -2;
  }
};

TEST_F(BlueprintTest, ThePreviewShowsTheChosenCharacterAndHasNoBody) {
  DataCarrier::Of(ctx).chosenCharacter = 1;
  platform::GameObject* o = ctx.world().Instantiate("Player");
  auto* pc = o->GetComponent<PlayerController>();
  ASSERT_EQ(pc->characters.size(), 3u);
  pc->forPreview = true;
  pc->SetAsPreview();
  ctx.Tick(0.02f);
  EXPECT_EQ(pc->curCharacterID, 1);
  EXPECT_EQ(ShownBody(*pc), 1);
  EXPECT_EQ(o->GetComponent<MovementController>(), nullptr);
  EXPECT_EQ(o->GetComponent<platform::NetworkView>(), nullptr);
  EXPECT_FALSE(CharacterLookOf(*pc)->invulnerabilityGlow->activeSelf());
  const platform::Vec3 at = o->transform().position();
  pc->health = 0;
  ctx.Tick(0.5f);
  EXPECT_FALSE(pc->isDead) << "no match logic runs on a preview";
  EXPECT_EQ(o->transform().position(), at);
}

TEST_F(BlueprintTest, BodySelectionTakesTheLastMatchAndKeepsTheFirstWithoutOne) {
  DataCarrier::Of(ctx).chosenCharacter = 2;
  platform::GameObject* o = ctx.world().Instantiate("Player");
  auto* pc = o->GetComponent<PlayerController>();
  pc->forPreview = true;
  pc->characters[0].data = pc->characters[2].data;  // two bodies with the same data
  pc->SetAsPreview();
  EXPECT_EQ(pc->curCharacterID, 2);
  pc->curCharacterID = 0;
  DataCarrier::Of(ctx).chosenCharacter = 1;
  pc->characters[1].data = std::make_shared<CharacterData>();  // nobody has the carried data now
  pc->SetAsPreview();
  EXPECT_EQ(pc->curCharacterID, 0);
  EXPECT_EQ(ShownBody(*pc), 0);
}

TEST_F(BlueprintTest, TheDresserAddsTheViewsPartsOnceAndTheSimulationsHalfHasNone) {
  RegisterCharacterDresser(ctx.world());  // a second registration dresses nothing twice
  platform::GameObject* o = ctx.world().Instantiate("Player");
  auto* pc = o->GetComponent<PlayerController>();
  const CharacterLook* look = CharacterLookOf(*pc);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(o->GetComponents<CharacterLook>().size(), 1u);
  EXPECT_EQ(o->GetComponents<CosmeticsManager>().size(), 1u);
  ASSERT_EQ(o->GetComponents<platform::AudioSource>().size(), 1u);
  EXPECT_EQ(look->audio.Get(), o->GetComponent<platform::AudioSource>());
  EXPECT_EQ(SoundSourceOf(pc->meleeWeapon->gameObject()), look->audio.Get())
      << "the strike sounds on the character's source";
  ASSERT_EQ(look->legs.size(), pc->characters.size());
  ASSERT_EQ(look->hatPoints.size(), pc->characters.size());
  for (std::size_t i = 0; i < look->legs.size(); ++i) {
    platform::GameObject& legs = look->legs[i]->gameObject();
    EXPECT_EQ(legs.name, pc->characters[i].data->name + "Legs");
    EXPECT_TRUE(legs.GetComponent<platform::SpriteRenderer>());
    auto* steps = legs.GetComponent<FootstepsAudioManager>();
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->data, pc->characters[i].data);
    EXPECT_EQ(steps->source.Get(), look->audio.Get());
  }
  ASSERT_TRUE(look->invulnerabilityGlow);
  EXPECT_FALSE(look->invulnerabilityGlow->activeSelf());
  EXPECT_EQ(look->tintedParts.size(), 4u);
  EXPECT_EQ(ShownBody(*pc), 0) << "the body of the first character until a record names another";

  // Registered without the dresser, the same blueprint has none of it.
  RegisterCharacterSimulation(ctx.world(), "Bare");
  platform::GameObject* bare = ctx.world().Instantiate("Bare");
  EXPECT_EQ(bare->GetComponent<CharacterLook>(), nullptr);
  EXPECT_TRUE(bare->GetComponentsInChildren<platform::Animator>(true).empty());
  EXPECT_TRUE(bare->GetComponentsInChildren<platform::AudioSource>(true).empty());
}

TEST_F(BlueprintTest, TheLookFollowsTheCharacterEvents) {
  platform::GameObject* o = ctx.world().Instantiate("Player");
  auto* pc = o->GetComponent<PlayerController>();
  CharacterLook* look = CharacterLookOf(*pc);
  CharacterEvents& events = CharacterEvents::Of(ctx);
  events.invulnerabilityStarted.Raise(pc);
  EXPECT_TRUE(look->invulnerabilityGlow->activeSelf());
  events.invulnerabilityEnded.Raise(pc);
  EXPECT_FALSE(look->invulnerabilityGlow->activeSelf());

  const platform::Color tint{0.2f, 0.4f, 0.6f, 1};
  events.tinted.Raise(CharacterTint{pc, tint});
  for (const auto& part : look->tintedParts) {
    ASSERT_TRUE(part);
    EXPECT_EQ(part->color, tint);
  }

  events.motion.Raise(CharacterMotion{pc, true, false, false, 0.5f});
  platform::Animator* shown = look->shownLegs();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->GetBool("Moving"));
  EXPECT_FLOAT_EQ(shown->speed, 0.5f);
  // Another body shown takes the motion as it stands.
  pc->curCharacterID = 2;
  events.bodyShown.Raise(pc);
  EXPECT_EQ(ShownBody(*pc), 2);
  EXPECT_TRUE(look->shownLegs()->GetBool("Moving"));
  events.motion.Raise(CharacterMotion{pc, false, false, true, 1});
  EXPECT_TRUE(look->shownLegs()->GetBool("Dead"));
  EXPECT_FALSE(look->shownLegs()->GetBool("Moving"));
}

}  // namespace
