#pragma once
// The languages the game offers, by system-language code (also stored and
// compared as 32-bit ints), with their names (also the string tables'
// resource names) and the font list entry each one uses.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Morvet::Localization {

struct Language {
  int code;
  std::string_view name;
  std::string_view ownName;  // the name in the language itself, as a language chooser shows it
};

inline constexpr int kArabic = 1;
inline constexpr int kChinese = 6;
inline constexpr int kEnglish = 10;
inline constexpr int kFrench = 14;
inline constexpr int kGerman = 15;
inline constexpr int kJapanese = 22;
inline constexpr int kKorean = 23;
inline constexpr int kPortuguese = 28;
inline constexpr int kRussian = 30;
inline constexpr int kSpanish = 34;
inline constexpr int kTurkish = 37;

inline constexpr std::array<Language, 11> kLanguages = {{
    {kArabic, "Arabic", "العربية"},
    {kChinese, "Chinese", "中文"},
    {kEnglish, "English", "English"},
    {kFrench, "French", "Français"},
    {kGerman, "German", "Deutsch"},
    {kJapanese, "Japanese", "日本語"},
    {kKorean, "Korean", "한국어"},
    {kPortuguese, "Portuguese", "Português"},
    {kRussian, "Russian", "Русский"},
    {kSpanish, "Spanish", "Español"},
    {kTurkish, "Turkish", "Türkçe"},
}};

// Whether a language is written right to left (its labels then read and
// align from the right).
inline constexpr bool WritesRightToLeft(int code) { return code == kArabic; }

// The name of an offered language; std::nullopt for any other code.
std::optional<std::string_view> LanguageName(int code);
// The language's name in itself ("Français"), or nothing for an unknown code.
std::optional<std::string_view> OwnLanguageName(int code);
// The name under which a code's string table is looked for: the table's name,
// or the decimal code for a language the game does not offer (no such table
// exists, so loading it falls back to English).
std::string LanguageResourceName(int code);
// The code of an offered language's name; std::nullopt when not offered.
std::optional<int> LanguageCode(std::string_view name);

// Entry of the font lists for a language: Japanese 1, Arabic 2, Chinese 3,
// Korean 4, any other 0.
int FontIndexForLanguage(int code);

}  // namespace Morvet::Localization
