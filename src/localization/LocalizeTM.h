#pragma once
// A rich text label that shows the localized text of its key, in the rich
// text font of the carried language.
#include "localization/LocalizeBase.h"

namespace platform {
class Text;
}  // namespace platform

namespace Morvet::Localization {

class LocalizeTM : public LocalizeBase {
 public:
  // the text on the same object (found on Awake when unset); rich text is
  // switched on for it
  platform::Text* text = nullptr;
  void Awake() override;
  void UpdateLocale() override;
};

}  // namespace Morvet::Localization
