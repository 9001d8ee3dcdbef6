#include "localization/Localize.h"

#include "localization/LabelRefresh.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace Morvet::Localization {

void Localize::Awake() {
  if (!text) text = GetComponent<platform::Text>();
}

// Labels on objects that were never active have not been woken: look the
// text up on demand.
void Localize::UpdateLocale() {
  if (!text) text = GetComponent<platform::Text>();
  detail::Refresh(context(), text, localizationKey, DataCarrier::Of(context()).fontbase);
}

}  // namespace Morvet::Localization
