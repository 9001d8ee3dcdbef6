/*
 * Keeps one client's string table in memory and its chosen language in the preference store.
 * Loading turns a language name into a resource path, reads the text, parses it and replaces the
 * map that Lookup searches. Loading and storing are separate steps, so a caller that changes the
 * language has to do both.
 */
#include "localization/Locale.h"

#include <cctype>

#include "localization/Languages.h"
#include "localization/StringTable.h"
#include "localization/SystemLanguage.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"

namespace Morvet::Localization {
namespace log = platform::log;

namespace {
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// Language names become resource paths: only plain names are looked up, so a
// name can never reach outside the tables' folder.
bool IsPlainName(const std::string& s) {
  // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
  // can hold for non-ASCII bytes.
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == ' ')) return false;
  return !s.empty();
}
}  // namespace

Locale::Locale(platform::Context& ctx) : systemLanguage(DetectSystemLanguage()), ctx_(&ctx) {}

Locale& Locale::Of(platform::Context& ctx) { return ctx.Get<Locale>(); }

std::optional<std::string> Locale::LoadTable(const std::string& name) const {
  // A refused name looks the same to the caller as a missing table, so it also leads to the
  // English fallback.
  if (!IsPlainName(name)) return std::nullopt;
  const std::string path = std::string(STR_LOCALIZATION_PREFIX) + name;
  // A set loader replaces the client's resources entirely; they are not tried after it.
  if (loader_) return loader_(path);
  auto& resources = ctx_->Get<platform::Resources>();
  if (!resources.Exists(path)) return std::nullopt;
  return resources.LoadText(path);
}

void Locale::SetCurrentLanguage(const std::optional<std::string>& name) {
  if (!name || IsBlank(*name)) return;
  currentLanguage = *name;
  currentLocalizationText = LoadTable(*name);
  if (!currentLocalizationText) {
    log::Warn("Missing locale '", *name, "', loading English.");
    currentLanguage = std::string(*LanguageName(kEnglish));
    currentLocalizationText = LoadTable(*currentLanguage);
  }
  // If English is missing too, the previous strings stay in the map.
  if (currentLocalizationText) {
    currentLanguageFileHasBeenFound = true;
    ParsedStringTable table = ParseStringTable(*currentLocalizationText);
    for (const auto& problem : table.problems) log::Warn("String table '", *currentLanguage, "': ", problem);
    // emplace does not overwrite an existing key, so without this clear the old language's values
    // would win.
    CurrentLanguageStrings.clear();
    for (auto& e : table.entries) CurrentLanguageStrings.emplace(std::move(e.key), std::move(e.value));
  } else {
    log::Error("Locale Language '", *currentLanguage, "' not found!");
  }
  currentLocalizationText.reset();
}

int Locale::PlayerLanguage() const {
  return ctx_->Get<platform::PrefStore>().GetInt(STR_LOCALIZATION_KEY, systemLanguage);
}

void Locale::SetPlayerLanguage(int code) {
  auto& store = ctx_->Get<platform::PrefStore>();
  store.SetInt(STR_LOCALIZATION_KEY, code);
  store.Save();
}

std::string Locale::Lookup(std::string_view key) const {
  // The map is keyed by std::string, so the view is copied for the search. A missing key and an
  // empty value both give "".
  auto it = CurrentLanguageStrings.find(std::string(key));
  return it == CurrentLanguageStrings.end() ? std::string() : it->second;
}

}  // namespace Morvet::Localization
