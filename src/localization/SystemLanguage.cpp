/*
 * Finds the language to use when the player has stored none. The environment's locale names are
 * tried in order of preference, each reduced to its language part and matched to a code. A result
 * of 0 means no match and moves the search on, which works because no offered language has the
 * code 0.
 */
#include "localization/SystemLanguage.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "localization/Languages.h"

namespace Morvet::Localization {

int LanguageFromLocaleName(std::string_view localeName) {
  // The language part ends at the territory, codeset or modifier.
  std::string lang;
  for (char c : localeName) {
    // "pt_BR.UTF-8" stops at the underscore and leaves "pt", which maps to 28.
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  struct Entry {
    const char* iso;
    int code;
  };
  static constexpr Entry kMap[] = {
      {"ar", kArabic}, {"zh", kChinese},    {"en", kEnglish}, {"fr", kFrench},  {"de", kGerman},  {"ja", kJapanese},
      {"ko", kKorean}, {"pt", kPortuguese}, {"ru", kRussian}, {"es", kSpanish}, {"tr", kTurkish},
  };
  for (const auto& e : kMap)
    if (lang == e.iso) return e.code;
  return 0;
}

int DetectSystemLanguage() {
  auto get = [](const char* name) -> std::string_view {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
  };
  // LANGUAGE is a colon-separated preference list; gettext ignores it under the C locale.
  std::string_view lcAll = get("LC_ALL"), lcMessages = get("LC_MESSAGES"), lang = get("LANG");
  // The first non-empty variable wins; one set to an empty string counts as unset.
  std::string_view effective = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  if (effective != "C" && effective != "POSIX") {
    std::string_view list = get("LANGUAGE");
    while (!list.empty()) {
      auto colon = list.find(':');
      // With "nl:fr:de", "nl" gives 0 and is passed over, then "fr" returns 14.
      if (int code = LanguageFromLocaleName(list.substr(0, colon))) return code;
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  // Reached when the list was skipped, empty or held no offered language.
  if (int code = LanguageFromLocaleName(effective)) return code;
  return kEnglish;
}

}  // namespace Morvet::Localization
