/*
 * Checks how the locale loads a table, looks up keys and remembers the player's choice. Every load
 * goes through a replaceable text loader, which here serves an in-memory map and records the paths
 * it was asked for. Setting the language on the locale loads a table by name, with English as the
 * fallback, whereas the static setter takes a language code and also stores it as the player's
 * language. The last test covers the plain mappings between codes, names and font indexes.
 */
#include "localization/Locale.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "localization/Languages.h"
#include "localization/LocalizeBase.h"
#include "platform/core/Context.h"
#include "platform/prefs/PrefStore.h"

namespace {
using namespace Morvet::Localization;

class LocaleTest : public ::testing::Test {
 protected:
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  std::map<std::string, std::string> files{
      {"localization/English", "hello=Hello\ngreeting = Hi there "},
      {"localization/Spanish", "hello=Hola"},
  };
  // Holds each requested path in order, so a test can prove that a name never reached the loader
  // and not merely that no table came back.
  std::vector<std::string> asked;
  Locale& locale() { return Locale::Of(ctx); }

  void SetUp() override {
    locale().SetTextLoader([this](const std::string& path) -> std::optional<std::string> {
      asked.push_back(path);
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
  }
};

TEST_F(LocaleTest, EmptyUntilALanguageIsLoaded) {
  EXPECT_FALSE(locale().CurrentLanguage().has_value());
  EXPECT_EQ(LocalizeBase::GetLocalizedString("hello"), "");
}

TEST_F(LocaleTest, LoadsAndLooksUpExactKeys) {
  locale().SetCurrentLanguage("Spanish");
  EXPECT_EQ(locale().CurrentLanguage(), "Spanish");
  EXPECT_TRUE(locale().currentLanguageFileHasBeenFound);
  EXPECT_EQ(LocalizeBase::GetLocalizedString("hello"), "Hola");
  // English has this key, but the lookup still gives an empty string. Fallback replaces a whole
  // missing table and does not fill in single missing keys.
  EXPECT_EQ(LocalizeBase::GetLocalizedString("greeting"), "") << "the whole table is replaced";
  locale().SetCurrentLanguage("English");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("greeting"), "Hi there");
  EXPECT_EQ(LocalizeBase::GetLocalizedString(" greeting"), "") << "lookups are not trimmed";
}

TEST_F(LocaleTest, BlankOrUnsetNameDoesNothing) {
  locale().SetCurrentLanguage("Spanish");
  // Drops the request for Spanish, so anything recorded afterwards must come from the two blank
  // calls.
  asked.clear();
  locale().SetCurrentLanguage(std::nullopt);
  locale().SetCurrentLanguage("   ");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(locale().CurrentLanguage(), "Spanish");
}

TEST_F(LocaleTest, MissingLanguageFallsBackToEnglishWhilePlayerLanguageKeepsTheCode) {
  // The stored code and the loaded table may differ: the player keeps French while English is
  // shown.
  LocalizeBase::SetCurrentLanguage(ctx, kFrench);  // no French table here
  EXPECT_EQ(locale().CurrentLanguage(), "English");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("hello"), "Hello");
  EXPECT_EQ(locale().PlayerLanguage(), kFrench);
  // A code the game does not offer falls back the same way.
  LocalizeBase::SetCurrentLanguage(ctx, 0);
  EXPECT_EQ(locale().CurrentLanguage(), "English");
  EXPECT_EQ(locale().PlayerLanguage(), 0);
}

TEST_F(LocaleTest, MissingEnglishKeepsThePreviousTable) {
  locale().SetCurrentLanguage("Spanish");
  // With both the requested table and the fallback gone, there is nothing to load. The reported
  // language still becomes English while the lookups keep answering from the Spanish table.
  files.erase("localization/English");
  locale().SetCurrentLanguage("Klingon");
  EXPECT_EQ(locale().CurrentLanguage(), "English");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("hello"), "Hola");
}

TEST_F(LocaleTest, NamesThatArePathsAreNeverLookedUp) {
  // Each name contains a slash, a backslash or a dot. The single recorded request for English
  // shows that such a name is refused before any path is built from it for the loader.
  for (const char* name : {"../secrets", "/etc/passwd", "English/../../x", "a\\b", "x.y"}) {
    asked.clear();
    locale().SetCurrentLanguage(std::string(name));
    EXPECT_EQ(asked, std::vector<std::string>{"localization/English"}) << name;
    EXPECT_EQ(locale().CurrentLanguage(), "English");
  }
}

TEST_F(LocaleTest, PlayerLanguageDefaultsToTheSystemLanguageAndIsSavedAtOnce) {
  // Nothing has been saved yet, so the system language is returned. Once a choice is stored it is
  // read back from the "locale" preference.
  locale().systemLanguage = kKorean;
  EXPECT_EQ(locale().PlayerLanguage(), kKorean);
  locale().SetPlayerLanguage(kTurkish);
  auto& store = ctx.Get<platform::PrefStore>();
  EXPECT_EQ(store.GetInt("locale"), kTurkish);
  EXPECT_FALSE(store.changed()) << "flushed at once";
}

TEST(Languages, TableAndFontIndexes) {
  EXPECT_EQ(LanguageName(kEnglish), "English");
  EXPECT_EQ(LanguageName(kTurkish), "Turkish");
  // Code 2 has no language name, so its resource name is simply the number as text.
  EXPECT_FALSE(LanguageName(2).has_value());
  EXPECT_EQ(LanguageResourceName(2), "2");
  EXPECT_EQ(LanguageCode("Chinese"), kChinese);
  // Four languages have a font index of their own. The others listed, and the unknown code 99,
  // share index 0.
  const std::pair<int, int> fonts[] = {{kJapanese, 1}, {kArabic, 2},  {kChinese, 3}, {kKorean, 4},
                                       {kSpanish, 0},  {kRussian, 0}, {kEnglish, 0}, {99, 0}};
  for (auto [code, index] : fonts) EXPECT_EQ(FontIndexForLanguage(code), index) << code;
}

}  // namespace
