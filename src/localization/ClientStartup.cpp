/*
 * Prepares a client's storage, fonts and loading screen, then either saves a first set of
 * selections or loads the stored one. StartClient runs these steps in order and ends in
 * TakeCarriedSelections, which the menu calls as well. The two share a stored first-time flag and
 * a pending mark kept in the context, so that a first opening used up by the start-up is reported
 * once more.
 */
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
#include "platform/settings/Settings.h"

namespace Morvet {
namespace log = platform::log;

void DeclareStartupSettings() {
  std::vector<platform::SettingDef> table;
  // Labels pair with kFontSettingNames by index, so a new font group needs its label at the same
  // position.
  const char* groups[kFontGroupCount] = {"Latin, Greek and Cyrillic", "Japanese", "Arabic", "Chinese", "Korean"};
  for (std::size_t g = 0; g < kFontGroupCount; ++g)
    table.push_back({kFontSettingNames[g], std::string(), -1e30, 1e30,
                     std::string("font file for ") + groups[g] + " texts (path or path#face); empty: system font"});
  platform::SettingsRegistry::Declare("fonts", table);
}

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
    // A font given in the options wins; the setting fills just the groups left empty. Without a
    // settings object the options are used as they are.
    for (std::size_t g = 0; g < kFontGroupCount; ++g)
      if (fonts[g].empty()) fonts[g] = settings->String(kFontSettingNames[g]);
  }
  carrier.fontbase = DiscoverFonts(fonts);
  carrier.tmpFontbase = carrier.fontbase;
  if (!ctx.scenes().Has(DataCarrier::kLoadingScene)) RegisterLoadingScreen(ctx.scenes());

  const StartPath path = TakeCarriedSelections(ctx);
  if (path == StartPath::FirstOpening) {
    // Set after the call above, which clears the mark. The next call then finds the stored flag at
    // 0 but the mark set, and returns FirstOpening again; the one after that returns Load.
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
