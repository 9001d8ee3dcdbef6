/*
 * Refreshes a rich text label through the shared refresh, using the rich font list and keeping
 * rich text switched on.
 */
#include "localization/LocalizeTM.h"

#include "localization/LabelRefresh.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace Morvet::Localization {

void LocalizeTM::Awake() {
  if (!text) text = GetComponent<platform::Text>();
  if (text) text->richText = true;
}

void LocalizeTM::UpdateLocale() {
  if (!text) text = GetComponent<platform::Text>();
  // Repeated from Awake because a language change also reaches inactive labels that were never
  // woken.
  if (text) text->richText = true;
  detail::Refresh(context(), text, localizationKey, DataCarrier::Of(context()).tmpFontbase);
}

}  // namespace Morvet::Localization
