#pragma once
// The loaded string table of one client and its language settings: the name
// of the loaded language, the table itself, and the player's language
// (stored under "locale", defaulting to the system language).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {
class Context;
}

namespace Morvet::Localization {

class Locale {
 public:
  static constexpr const char* STR_LOCALIZATION_KEY = "locale";
  static constexpr const char* STR_LOCALIZATION_PREFIX = "localization/";

  // Loads a text resource by path; nothing when it does not exist.
  using TextLoader = std::function<std::optional<std::string>(const std::string& path)>;

  explicit Locale(platform::Context& ctx);
  static Locale& Of(platform::Context& ctx);

  std::optional<std::string> currentLanguage;  // unset until a table is asked for
  bool currentLanguageFileHasBeenFound = false;
  bool currentLanguageHasBeenSet = false;
  std::unordered_map<std::string, std::string> CurrentLanguageStrings;
  std::optional<std::string> currentLocalizationText;  // only while loading

  const std::optional<std::string>& CurrentLanguage() const { return currentLanguage; }
  // Loads the table of the language `name` (English when it has none).
  // An unset or blank name does nothing.
  void SetCurrentLanguage(const std::optional<std::string>& name);

  // The stored language code, or the system language when none is stored.
  int PlayerLanguage() const;
  // Stores the code and saves the preference store at once.
  void SetPlayerLanguage(int code);

  bool CurrentLanguageHasBeenSet() const { return currentLanguageHasBeenSet; }
  void SetCurrentLanguageHasBeenSet(bool value) { currentLanguageHasBeenSet = value; }

  // The value for `key`, or "" when the table lacks it.
  std::string Lookup(std::string_view key) const;

  // The default of PlayerLanguage (read from the environment at creation).
  int systemLanguage;
  // Where tables come from (default: the client's content resources).
  void SetTextLoader(TextLoader loader) { loader_ = std::move(loader); }

 private:
  std::optional<std::string> LoadTable(const std::string& name) const;
  platform::Context* ctx_;
  TextLoader loader_;
};

}  // namespace Morvet::Localization
