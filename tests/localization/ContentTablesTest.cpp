// The shipped string tables: one per offered language, each complete.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "localization/LanguageFont.h"
#include "localization/Languages.h"
#include "localization/Locale.h"
#include "localization/StringTable.h"
#include "persistence/FontLibrary.h"
#include "platform/core/Context.h"
#include "platform/resources/Resources.h"
#include "platform/sdl/TextRenderer.h"

namespace {
using namespace Morvet::Localization;

// Builds the resource path from the shared prefix plus the language name. A missing resource
// records a test failure and is then parsed as empty text, so the calling test goes on with a
// table that has no entries.
ParsedStringTable Table(std::string_view language) {
  platform::Resources resources;
  auto text = resources.LoadText(std::string(Locale::STR_LOCALIZATION_PREFIX) + std::string(language));
  EXPECT_TRUE(text.has_value()) << "no table for " << language << " under " << resources.root();
  return ParseStringTable(text.value_or(""));
}

// Every text of every table can be drawn: in its language's font or, for
// what that font lacks (a Latin code in an Arabic line), a font of the chain.
TEST(ContentTables, EveryTextHasAFontForEveryCharacter) {
  const std::vector<Morvet::FontFace> fonts = Morvet::DiscoverFonts();
  // A group without a font of its own was given the Latin one.
  for (std::size_t g = 1; g < fonts.size(); ++g)
    if (!fonts[0].found() || fonts[g] == fonts[0]) GTEST_SKIP() << "the DejaVu and Noto fonts are not installed";
  platform::TextRenderer texts(nullptr, FontPath(fonts[0]), FallbackChain(fonts));
  for (const auto& language : kLanguages) {
    const Morvet::FontFace* face = FontFor(fonts, language.code);
    ASSERT_NE(face, nullptr) << language.name;
    for (const auto& e : Table(language.name).entries)
      EXPECT_TRUE(texts.CanDraw(e.value, FontPath(*face))) << language.name << ": " << e.key << "=" << e.value;
    EXPECT_TRUE(texts.CanDraw(language.ownName, FontPath(*face))) << language.name;
  }
  EXPECT_FALSE(texts.CanDraw("\u16A0")) << "a rune is in none of them";
}

TEST(ContentTables, EnglishHoldsEveryKeyTheGameLooksUp) {
  auto english = Table("English");
  std::set<std::string> keys;
  for (auto& e : english.entries) keys.insert(e.key);
  for (const char* key :
       {"main_warning", "game_start_fight", "game_chat_yv", "game_chat_suicide", "game_chat_some_kill", "game_chat_y",
        "game_chat_kill", "game_over_reward", "game_over_coins", "lobby_panel_warning", "room_item_open",
        "room_item_started", "custom_room_head_players", "weapon_panel_buy_header", "loading_header"})
    EXPECT_TRUE(keys.count(key)) << key;
}

TEST(ContentTables, EveryLanguageHasEveryEnglishKeyAndNoOthers) {
  auto english = Table("English");
  ASSERT_FALSE(english.entries.empty());
  // The parser keeps one entry per key, so three checks together prove identical key sets: no
  // problems reported, every English key present, and the same number of keys. A missing key would
  // fail the second check, and an extra one only the last.
  for (const auto& language : kLanguages) {
    auto table = Table(language.name);
    EXPECT_TRUE(table.problems.empty()) << language.name << ": " << (table.problems.empty() ? "" : table.problems[0]);
    std::set<std::string> keys;
    for (auto& e : table.entries) {
      keys.insert(e.key);
      EXPECT_FALSE(e.value.empty()) << language.name << " " << e.key;
    }
    for (auto& e : english.entries) EXPECT_TRUE(keys.count(e.key)) << language.name << " lacks " << e.key;
    EXPECT_EQ(keys.size(), english.entries.size()) << language.name;
  }
}

TEST(ContentTables, EachLanguageLoadsItsOwnTableWithoutFallback) {
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  auto& locale = Locale::Of(ctx);
  // A language that fell back to English would insert the English words a second time and leave
  // the set smaller than the language list. The check therefore also requires that no two
  // languages share the same wording for this key.
  std::set<std::string> fights;
  for (const auto& language : kLanguages) {
    locale.SetCurrentLanguage(std::string(language.name));
    EXPECT_EQ(locale.CurrentLanguage(), std::string(language.name));
    fights.insert(locale.Lookup("game_start_fight"));
  }
  EXPECT_EQ(fights.size(), kLanguages.size()) << "every language has its own words";
}

}  // namespace
