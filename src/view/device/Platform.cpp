#include "view/device/Platform.h"

#include "platform/core/Context.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"

namespace Morvet::Platform {

namespace {

struct ControlOptions {
  bool touch = false;
};

const platform::SettingsTable<ControlOptions> kControlSettings{
    "controls",
    {{"controls.touch", &ControlOptions::touch, "use the on-screen touch controls even without a touch screen"}}};

}  // namespace

void DeclareControlSettings() { kControlSettings.Declare(); }

bool IsMobileBrowser(platform::Context& ctx) {
  // Filled anew on each call instead of being cached, so the answer follows the settings as they
  // stand at that moment.
  ControlOptions options;
  kControlSettings.Apply(ctx.Get<platform::Settings>(), options);
  return ctx.Get<DeviceTraits>().touchScreen || options.touch;
}

}  // namespace Morvet::Platform
