#include "localization/ClientStartup.h"

#include "localization/LocalizeBase.h"
#include "persistence/DataCarrier.h"
#include "persistence/LoadingScreenManager.h"
#include "persistence/PreferenceKeys.h"
#include "persistence/Prefs.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/PrefStore.h"
#include "platform/settings/SettingsTable.h"

namespace Morvet {
namespace log = platform::log;

namespace {

// The "font.*" settings, one file per font group.
struct FontFiles {
  std::string latin, japanese, arabic, chinese, korean;
};
constexpr std::string FontFiles::*kFontFields[kFontGroupCount] = {
    &FontFiles::latin, &FontFiles::japanese, &FontFiles::arabic, &FontFiles::chinese, &FontFiles::korean};

const platform::SettingsTable<FontFiles>& FontSettings() {
  static const platform::SettingsTable<FontFiles> table = [] {
    const char* groups[kFontGroupCount] = {"Latin, Greek and Cyrillic", "Japanese", "Arabic", "Chinese", "Korean"};
    std::vector<platform::SettingsTable<FontFiles>::Row> rows;
    for (std::size_t g = 0; g < kFontGroupCount; ++g)
      rows.emplace_back(kFontSettingNames[g], kFontFields[g],
                        std::string("font file for ") + groups[g] + " texts (path or path#face); empty: system font");
    return platform::SettingsTable<FontFiles>{"fonts", std::move(rows)};
  }();
  return table;
}

}  // namespace

void DeclareStartupSettings() { FontSettings().Declare(); }

namespace {
// A first opening that the start-up took and no menu has seen yet.
struct FirstOpeningPending {
  bool pending = false;
};
}  // namespace

StartPath StartClient(platform::Context& ctx, const StartupOptions& options) {
  DeclareStartupSettings();
  platform::OpenClientStorage(ctx, options.dataDir);
  auto& carrier = DataCarrier::Of(ctx);

  FontOverrides fonts = options.fonts;
  if (const auto* settings = ctx.Find<platform::Settings>()) {
    FontFiles given;
    FontSettings().Apply(*settings, given);
    for (std::size_t g = 0; g < kFontGroupCount; ++g)
      if (fonts[g].empty()) fonts[g] = given.*kFontFields[g];
  }
  carrier.fontbase = DiscoverFonts(fonts);
  carrier.tmpFontbase = carrier.fontbase;
  if (!ctx.scenes().Has(DataCarrier::kLoadingScene)) RegisterLoadingScreen(ctx.scenes());

  const StartPath path = TakeCarriedSelections(ctx);
  if (path == StartPath::FirstOpening) {
    ctx.Get<FirstOpeningPending>().pending = true;
    log::Info("First opening: saved the initial settings (language ", carrier.language, ")");
  } else {
    log::Info("Loaded the stored settings (language ", carrier.language, ", music volume ", carrier.MusicVolume, ")");
  }
  return path;
}

StartPath TakeCarriedSelections(platform::Context& ctx) {
  auto& store = ctx.Get<platform::PrefStore>();
  auto& carrier = DataCarrier::Of(ctx);
  auto& pending = ctx.Get<FirstOpeningPending>();
  // A missing key reads as 1, so fresh storage counts as a first opening.
  if (store.GetInt(PreferenceKeys::FirstTimeOpening, 1) == 1 || pending.pending) {
    pending.pending = false;
    store.SetInt(PreferenceKeys::FirstTimeOpening, 0);
    Prefs::Of(ctx).SetIsFirstTime(true);
    // The repeated first opening runs this too, so colours or a hat changed in between return to
    // these starting values.
    carrier.selectedColor = {0, 1, 0, 1};
    carrier.eyeColor = platform::Color::White();
    carrier.hatColor = platform::Color::Black();
    carrier.chosenHat = -1;
    carrier.chosenGlasses = -1;
    carrier.SaveData();
    Localization::LocalizeBase::SetCurrentLanguage(ctx, carrier.language);
    store.Save();
    return StartPath::FirstOpening;
  }
  Prefs::Of(ctx).SetIsFirstTime(false);
  carrier.LoadData();
  return StartPath::Load;
}

}  // namespace Morvet
