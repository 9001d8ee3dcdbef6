/*
 * Swaps a picture for the version belonging to the player's language. Each refresh is delayed and
 * reads the language only when the delay ends, so it picks up a change made in between. It depends
 * on a text label to set the Locale's language flag.
 */
#include "localization/LocalizeImage.h"

#include "localization/LabelRefresh.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"

namespace Morvet::Localization {
using detail::Running;

void LocalizeImage::Awake() {
  if (!image) image = GetComponent<platform::Image>();
}

void LocalizeImage::Start() { UpdateLocale(); }

void LocalizeImage::SetCurrentLanguage() {
  if (platform::Context* ctx = Running()) SetCurrentLanguage(*ctx);
}

void LocalizeImage::SetCurrentLanguage(platform::Context& ctx) {
  for (LocalizeImage* label : ctx.world().FindObjectsOfType<LocalizeImage>(false)) label->UpdateLocale();
}

void LocalizeImage::UpdateLocale() {
  if (!image) image = GetComponent<platform::Image>();
  // Stops here without a picture, so the delayed call can rely on one being set.
  if (!image) return;
  Invoke("_updateLocale", 0.1f, [this] { _updateLocale(); });
}

void LocalizeImage::_updateLocale() {
  auto& locale = Locale::Of(context());
  if (!locale.currentLanguageHasBeenSet) {
    // Goes through the delay again, which makes this a retry every 0.1 s until the flag is set.
    UpdateLocale();
    return;
  }
  // The stored code is used, not the loaded table's name, so pictures do not follow the text's
  // fallback to English.
  const std::string path =
      std::string(STR_LOCALIZATION_PREFIX) + LanguageResourceName(locale.PlayerLanguage()) + "/" + localizationKey;
  if (auto found = context().Get<platform::Resources>().Resolve(path)) image->sprite.path = found->string();
}

}  // namespace Morvet::Localization
