#include "view/device/Platform.h"

#include "platform/core/Context.h"
#include "platform/settings/Settings.h"

namespace Morvet::Platform {

void DeclareControlSettings() {
  platform::SettingsRegistry::Declare(
      "controls", {{"controls.touch", false, 0, 1, "use the on-screen touch controls even without a touch screen"}});
}

bool IsMobileBrowser(platform::Context& ctx) {
  DeclareControlSettings();
  return ctx.Get<DeviceTraits>().touchScreen || ctx.Get<platform::Settings>().Bool("controls.touch");
}

}  // namespace Morvet::Platform
