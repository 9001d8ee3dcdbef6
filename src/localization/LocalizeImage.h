#pragma once
// A picture that shows the language's version of its key:
// "localization/UI/" + language name + "/" + key. It refreshes when it starts
// and through SetCurrentLanguage, a tenth of a second later each time.
#include <string>

#include "platform/core/Component.h"

namespace platform {
class Context;
class Image;
}  // namespace platform

namespace Morvet::Localization {

class LocalizeImage : public platform::Component {
 public:
  static constexpr const char* STR_LOCALIZATION_PREFIX = "localization/UI/";

  std::string localizationKey;
  platform::Image* image = nullptr;  // the picture on the same object (found on Awake when unset)

  void Awake() override;
  void Start() override;
  // Refreshes every active picture label.
  static void SetCurrentLanguage();  // of the running client
  static void SetCurrentLanguage(platform::Context& ctx);
  // Schedules the refresh after 0.1 s (when the label has a picture).
  void UpdateLocale();

 private:
  void _updateLocale();
};

}  // namespace Morvet::Localization
