/*
 * Answers lookups between language codes, names and font slots by scanning the one constant
 * language table, so a language added there is found by code and by name without changes here.
 */
#include "localization/Languages.h"

namespace Morvet::Localization {

std::optional<std::string_view> LanguageName(int code) {
  for (const auto& l : kLanguages)
    if (l.code == code) return l.name;
  return std::nullopt;
}

std::optional<std::string_view> OwnLanguageName(int code) {
  for (const auto& l : kLanguages)
    if (l.code == code) return l.ownName;
  return std::nullopt;
}

std::string LanguageResourceName(int code) {
  if (auto name = LanguageName(code)) return std::string(*name);
  return std::to_string(code);
}

// The match is exact and case-sensitive: "French" gives 14, "french" gives nothing.
std::optional<int> LanguageCode(std::string_view name) {
  for (const auto& l : kLanguages)
    if (l.name == name) return l.code;
  return std::nullopt;
}

// These slots must agree with the order in which the font lists are filled.
int FontIndexForLanguage(int code) {
  switch (code) {
    case kJapanese: return 1;
    case kArabic: return 2;
    case kChinese: return 3;
    case kKorean: return 4;
    default: return 0;
  }
}

}  // namespace Morvet::Localization
