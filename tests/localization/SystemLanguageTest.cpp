/*
 * Checks how the system language is derived from locale names and from the process environment.
 * One test maps single names to language codes, with 0 for a language that is not offered. The
 * other changes the environment step by step to show which variable wins, and English comes out
 * when none gives an offered language.
 */
#include "localization/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "localization/Languages.h"

namespace {
using namespace Morvet::Localization;

TEST(SystemLanguage, LocaleNamesMapToTheOfferedCodes) {
  // Region, encoding and modifier do not affect the result, letter case is ignored, and both an
  // underscore and a hyphen end the language part.
  const std::pair<const char*, int> cases[] = {
      {"ar_EG.UTF-8", kArabic},
      {"zh_CN.UTF-8", kChinese},
      {"zh_TW", kChinese},
      {"en_US.UTF-8", kEnglish},
      {"fr_CA", kFrench},
      {"de_DE@euro", kGerman},
      {"ja_JP.eucJP", kJapanese},
      {"ko_KR", kKorean},
      {"pt_BR.UTF-8", kPortuguese},
      {"ru_RU.KOI8-R", kRussian},
      {"es", kSpanish},
      {"tr_TR", kTurkish},
      {"DE-at", kGerman},
      {"nl_NL", 0},
      {"C", 0},
      {"", 0},
  };
  for (auto [name, code] : cases) EXPECT_EQ(LanguageFromLocaleName(name), code) << name;
}

TEST(SystemLanguage, EnvironmentOrderAndEnglishWhenUnknown) {
  // The environment belongs to the whole process, so the old values are put back at the end. The
  // optional keeps a variable that was unset apart from one that was set to an empty string.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* n : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(n);
    saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    ::unsetenv(n);
  }
  EXPECT_EQ(DetectSystemLanguage(), kEnglish);
  ::setenv("LANG", "nl_NL.UTF-8", 1);
  EXPECT_EQ(DetectSystemLanguage(), kEnglish);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // Variables set earlier stay set from here on, so each new result proves that the newest one
  // outranks them: LANG, then LC_MESSAGES, then LC_ALL, then LANGUAGE.
  EXPECT_EQ(DetectSystemLanguage(), kGerman);
  ::setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  EXPECT_EQ(DetectSystemLanguage(), kFrench);
  ::setenv("LC_ALL", "es_ES.UTF-8", 1);
  EXPECT_EQ(DetectSystemLanguage(), kSpanish);
  ::setenv("LANGUAGE", "nl:ja:en", 1);
  // LANGUAGE is a list in order of preference. Dutch is not offered and is skipped, so Japanese,
  // the second item, is chosen.
  EXPECT_EQ(DetectSystemLanguage(), kJapanese);
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(DetectSystemLanguage(), kEnglish) << "LANGUAGE is ignored under the C locale";
  for (auto& [n, v] : saved) {
    if (v) ::setenv(n.c_str(), v->c_str(), 1);
    else ::unsetenv(n.c_str());
  }
}

}  // namespace
