#pragma once
// A plain text label that shows the localized text of its key, in the font
// of the carried language.
#include "localization/LocalizeBase.h"

namespace platform {
class Text;
}  // namespace platform

namespace Morvet::Localization {

class Localize : public LocalizeBase {
 public:
  platform::Text* text = nullptr;  // the text on the same object (found on Awake when unset)
  void Awake() override;
  void UpdateLocale() override;
};

}  // namespace Morvet::Localization
