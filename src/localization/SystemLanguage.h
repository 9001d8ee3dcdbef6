#pragma once
// The device's language as a language code of the game, read from the
// environment's locale settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in
// the order gettext uses). English when the language is not offered.
#include <string_view>

namespace Morvet::Localization {

// Maps one locale name ("pt_BR.UTF-8", "zh_CN", "de", "C") to a code;
// 0 when it names no offered language.
int LanguageFromLocaleName(std::string_view localeName);

// The system language from the environment (English when unknown).
int DetectSystemLanguage();

}  // namespace Morvet::Localization
