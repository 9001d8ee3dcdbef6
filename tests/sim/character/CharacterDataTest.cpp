// The playable characters' data file: the shipped one, and broken ones
// reported with a default character left.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Context.h"
#include "sim/data/CharacterData.h"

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

}  // namespace
