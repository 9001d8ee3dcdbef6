#pragma once
// A plain text label that shows the localized text of its key, in the font
// of the carried language.
#include "localization/LocalizeBase.h"

namespace Morvet::Localization {

class LabelText;

class Localize : public LocalizeBase {
 public:
  LabelText* text = nullptr;  // the text on the same object (found on Awake when unset)
  void Awake() override;
  void UpdateLocale() override;
};

}  // namespace Morvet::Localization
