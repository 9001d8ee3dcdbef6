#pragma once
// Base of the labels that show the localized text of their key. The first
// label to start loads the player's language; every label refreshes itself
// when it starts, when it is switched on (so a panel shown in the middle of a
// frame never draws its raw keys) and whenever the language changes.
#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace platform {
class Context;
}

namespace Morvet::Localization {

class LocalizeBase : public platform::Component {
 public:
  std::string localizationKey;

  // Refreshes this label from the loaded table.
  virtual void UpdateLocale() = 0;
  void Start() override;
  void OnEnable() override;

  // The loaded value of `key` (exact match, no trimming), or "".
  static std::string GetLocalizedString(std::string_view key);  // of the running client
  static std::string GetLocalizedString(platform::Context& ctx, std::string_view key);
  // Loads a language's table, stores it as the player's language and
  // refreshes every plain label, then every rich label, inactive ones too.
  static void SetCurrentLanguage(int language);  // of the running client
  static void SetCurrentLanguage(platform::Context& ctx, int language);
};

}  // namespace Morvet::Localization
