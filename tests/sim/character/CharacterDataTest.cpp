// The playable characters' data file, and the character blueprint's bodies:
// which body shows for a participant's character and for the menu preview.
#include <gtest/gtest.h>

#include <memory>

#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/resources/Resources.h"
#include "scenes/CharacterBlueprint.h"
#include "sim/character/CharacterData.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"

using namespace Morvet;

namespace {

TEST(CharacterCatalogTest, TheShippedFileListsThreeCharactersAndTheShopWeapons) {
  platform::Context ctx{platform::ContextOptions{"chars", 1, std::make_shared<platform::VirtualClock>()}};
  const CharacterCatalog& catalog = CharacterCatalog::Of(ctx);
  EXPECT_TRUE(catalog.errors().empty());
  ASSERT_EQ(catalog.characters.size(), 3u);
  EXPECT_EQ(catalog.characters[0]->name, "pip");
  EXPECT_EQ(catalog.startingWeapons.size(), 8u);
  for (const auto& c : catalog.characters) {
    EXPECT_GT(c->maxHealth, 0);
    EXPECT_GT(c->moveSpeed, 0);
    EXPECT_GT(c->jumpForce, 0);
    EXPECT_FALSE(c->startingWeapon.empty());
    EXPECT_FALSE(c->footstepSFX.empty());
  }
  // Both lists hold pointers, so this equality asks for the very same character objects in the
  // same order, not equal copies.
  EXPECT_EQ(PlayableCharacters(ctx), catalog.characters) << "the carried list is filled from the file";
}

// Covers an empty text, a cut-off object, a value of the wrong type, an empty list and a root that
// is not an object. Each must give at least one error and still leave exactly one character with
// positive health, so code that reads the first entry has something to read.
TEST(CharacterCatalogTest, BrokenFilesAreReportedAndLeaveADefaultCharacter) {
  const char* broken[] = {"", "{", "{\"characters\": 3}", "{\"characters\": []}", "[1, 2]"};
  for (const char* text : broken) {
    CharacterCatalog catalog;
    catalog.Parse(text, "characters.json");
    EXPECT_FALSE(catalog.errors().empty()) << text;
    ASSERT_EQ(catalog.characters.size(), 1u) << text;
    EXPECT_GT(catalog.characters[0]->maxHealth, 0);
  }
  CharacterCatalog partial;
  // The 7 is skipped and is the only error. The object survives with its numbers raised to their
  // minimum: health -5 becomes 1 and grenades -1 becomes 0. The number in jumpSFX is dropped
  // without an error, leaving just "jump_0".
  partial.Parse(R"({"characters": [7, {"name": "x", "maxHealth": -5, "grenades": -1, "jumpSFX": [1, "jump_0"]}]})",
                "characters.json");
  ASSERT_EQ(partial.characters.size(), 1u);
  EXPECT_EQ(partial.characters[0]->maxHealth, 1);
  EXPECT_EQ(partial.characters[0]->grenades, 0);
  EXPECT_EQ(partial.characters[0]->jumpSFX.size(), 1u);
  EXPECT_EQ(partial.errors().size(), 1u) << "the entry that is not an object";
}

struct BlueprintTest : ::testing::Test {
  platform::Context ctx{platform::ContextOptions{"bp", 1, std::make_shared<platform::VirtualClock>()}};
  // Registration has to come before a test calls Instantiate("Player"), which finds the blueprint
  // by that name.
  BlueprintTest() { RegisterCharacterBlueprint(ctx.world()); }

  // Gives the index of the body whose animator object is active, but only if exactly one is. None
  // or several give -2, which can't equal a real index: with bodies 0 and 2 both active, count is
  // 2 and the result is -2.
  static int ShownBody(const PlayerController& pc) {
    int shown = -1, count = 0;
    for (int i = 0; i < static_cast<int>(pc.characters.size()); ++i)
      if (pc.characters[i].animator->gameObject().activeSelf()) {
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
  EXPECT_FALSE(pc->invulnerabilityIndicator->activeSelf());
  const platform::Vec3 at = o->transform().position();
  // Zero health is what kills a character in a match, so half a second without dying shows that
  // this logic is off.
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
  // The carried choice 2 now matches bodies 0 and 2. A search that stopped at the first match
  // would give 0, so the expected 2 proves that the last one wins.
  pc->characters[0].data = pc->characters[2].data;  // two bodies with the same data
  pc->SetAsPreview();
  EXPECT_EQ(pc->curCharacterID, 2);
  // Clears the 2 left by the selection above, which would otherwise remain when nothing matches.
  pc->curCharacterID = 0;
  DataCarrier::Of(ctx).chosenCharacter = 1;
  pc->characters[1].data = std::make_shared<CharacterData>();  // nobody has the carried data now
  pc->SetAsPreview();
  EXPECT_EQ(pc->curCharacterID, 0);
  EXPECT_EQ(ShownBody(*pc), 0);
}

}  // namespace
