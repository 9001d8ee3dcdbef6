#include "localization/LocalizeBase.h"

#include "localization/LabelRefresh.h"
#include "localization/Localize.h"
#include "localization/LocalizeTM.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/LayoutDirection.h"

namespace Morvet::Localization {
using detail::Running;

void LocalizeBase::Start() {
  auto& locale = Locale::Of(context());
  if (!locale.currentLanguageHasBeenSet) {
    // The flag lives in the client's Locale, so the load happens for one label per client, not for
    // each label.
    locale.currentLanguageHasBeenSet = true;
    SetCurrentLanguage(context(), locale.PlayerLanguage());
  }
  UpdateLocale();
}

void LocalizeBase::OnEnable() {
  // Before the first label started no table is loaded: Start loads it.
  if (Locale::Of(context()).currentLanguageHasBeenSet && !localizationKey.empty()) UpdateLocale();
}

std::string LocalizeBase::GetLocalizedString(std::string_view key) {
  platform::Context* ctx = Running();
  return ctx ? GetLocalizedString(*ctx, key) : std::string();
}

std::string LocalizeBase::GetLocalizedString(platform::Context& ctx, std::string_view key) {
  return Locale::Of(ctx).Lookup(key);
}

void LocalizeBase::SetCurrentLanguage(int language) {
  if (platform::Context* ctx = Running()) SetCurrentLanguage(*ctx, language);
}

void LocalizeBase::SetCurrentLanguage(platform::Context& ctx, int language) {
  auto& locale = Locale::Of(ctx);
  locale.SetCurrentLanguage(LanguageResourceName(language));
  locale.SetPlayerLanguage(language);
  // Canvases read from the right with a right-to-left language.
  ctx.Get<platform::UiLayoutDirection>().rightToLeft = WritesRightToLeft(language);
  for (Localize* label : ctx.world().FindObjectsOfType<Localize>(true)) label->UpdateLocale();
  for (LocalizeTM* label : ctx.world().FindObjectsOfType<LocalizeTM>(true)) label->UpdateLocale();
}

}  // namespace Morvet::Localization
