#include "localization/LocalizeTM.h"

#include "localization/LabelRefresh.h"
#include "localization/TextTargets.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Morvet::Localization {

void LocalizeTM::Awake() {
  if (!text) text = GetComponent<RichLabelText>();
}

void LocalizeTM::UpdateLocale() {
  if (!text) text = GetComponent<RichLabelText>();
  detail::Refresh(context(), text, localizationKey, DataCarrier::Of(context()).tmpFontbase);
}

}  // namespace Morvet::Localization
