// The label components: LocalizeBase, Localize, LocalizeTM, LocalizeImage.
#include "localization/LocalizeImage.h"
#include "localization/Localize.h"
#include "localization/LocalizeTM.h"

#include "localization/Languages.h"
#include "localization/Locale.h"
#include "localization/StringTable.h"
#include "localization/TextTargets.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Morvet::Localization {

namespace {
// A null result is an expected outcome: the overloads without a context then do nothing or return
// an empty string.
platform::Context* Running() {
  platform::Context* ctx = platform::Context::Current();
  if (!ctx) platform::log::Error("Localization used outside a client's frame");
  return ctx;
}

// The language picks a fixed slot, so a list holding one font serves English (slot 0) but gives
// nullptr for Japanese (slot 1). The pointer refers into the caller's list and holds only until
// that list changes.
const FontFace* FontFor(const std::vector<FontFace>& list, int language) {
  const auto index = static_cast<std::size_t>(FontIndexForLanguage(language));
  return index < list.size() ? &list[index] : nullptr;
}

// Shared refresh of plain and rich labels.
template <class Target>
void Refresh(platform::Context& ctx, Target* text, const std::string& key, const std::vector<FontFace>& fonts) {
  if (!text || key.empty()) return;
  const auto& table = Locale::Of(ctx).CurrentLanguageStrings;
  auto it = table.find(key);
  // A missing key leaves text and font as they were, whereas a key with an empty value blanks the
  // text.
  if (it == table.end()) return;
  text->text = WithLineBreaks(it->second);
  // The font follows the carrier's language, not the Locale's, so the carrier must already hold
  // the new language when labels refresh.
  if (const FontFace* font = FontFor(fonts, DataCarrier::Of(ctx).language)) text->font = *font;
}
}  // namespace

// --- LocalizeBase ---

void LocalizeBase::Start() {
  auto& locale = Locale::Of(context());
  if (!locale.currentLanguageHasBeenSet) {
    // Marks the load as done so that labels starting later skip it; picture labels wait for this
    // flag as well.
    locale.currentLanguageHasBeenSet = true;
    // With no stored language this also writes the system language to the preferences, so later
    // reads return that stored code.
    SetCurrentLanguage(context(), locale.PlayerLanguage());
  }
  UpdateLocale();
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
  // The table must be loaded first because the labels refreshed below read it. The requested code
  // is stored even when loading fell back to English.
  locale.SetCurrentLanguage(LanguageResourceName(language));
  locale.SetPlayerLanguage(language);
  for (Localize* label : ctx.world().FindObjectsOfType<Localize>(true)) label->UpdateLocale();
  for (LocalizeTM* label : ctx.world().FindObjectsOfType<LocalizeTM>(true)) label->UpdateLocale();
}

// --- Localize / LocalizeTM ---

void Localize::Awake() {
  if (!text) text = GetComponent<LabelText>();
}

// Labels on objects that were never active have not been woken: look the
// text up on demand.
void Localize::UpdateLocale() {
  if (!text) text = GetComponent<LabelText>();
  Refresh(context(), text, localizationKey, DataCarrier::Of(context()).fontbase);
}

void LocalizeTM::Awake() {
  if (!text) text = GetComponent<RichLabelText>();
}

void LocalizeTM::UpdateLocale() {
  if (!text) text = GetComponent<RichLabelText>();
  Refresh(context(), text, localizationKey, DataCarrier::Of(context()).tmpFontbase);
}

// --- LocalizeImage ---

void LocalizeImage::Awake() {
  if (!image) image = GetComponent<LabelImage>();
}

void LocalizeImage::Start() { UpdateLocale(); }

void LocalizeImage::SetCurrentLanguage() {
  if (platform::Context* ctx = Running()) SetCurrentLanguage(*ctx);
}

void LocalizeImage::SetCurrentLanguage(platform::Context& ctx) {
  for (LocalizeImage* label : ctx.world().FindObjectsOfType<LocalizeImage>(false)) label->UpdateLocale();
}

void LocalizeImage::UpdateLocale() {
  if (!image) image = GetComponent<LabelImage>();
  // Without a picture nothing is scheduled, which is why _updateLocale can use the image
  // unchecked.
  if (!image) return;
  Invoke("_updateLocale", 0.1f, [this] { _updateLocale(); });
}

void LocalizeImage::_updateLocale() {
  auto& locale = Locale::Of(context());
  // Until a text label has started and set the flag, this reschedules itself every 0.1 s.
  if (!locale.currentLanguageHasBeenSet) {
    UpdateLocale();
    return;
  }
  // French with the key "title" gives "localization/UI/French/title". If the path does not
  // resolve, the sprite stays as it was.
  const std::string path =
      std::string(STR_LOCALIZATION_PREFIX) + LanguageResourceName(locale.PlayerLanguage()) + "/" + localizationKey;
  if (auto found = context().Get<platform::Resources>().Resolve(path)) image->sprite = found->string();
}

}  // namespace Morvet::Localization
