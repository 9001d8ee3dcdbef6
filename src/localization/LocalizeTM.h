#pragma once
// A rich text label that shows the localized text of its key, in the rich
// text font of the carried language.
#include "localization/LocalizeBase.h"

namespace Morvet::Localization {

class RichLabelText;

class LocalizeTM : public LocalizeBase {
 public:
  RichLabelText* text = nullptr;  // the rich text on the same object (found on Awake when unset)
  void Awake() override;
  void UpdateLocale() override;
};

}  // namespace Morvet::Localization
