#pragma once
// What the game asks of the device it runs on. The window backend reports
// whether the device has a touch screen; the setting "controls.touch" forces
// touch controls on a desktop.
namespace platform {
class Context;
}

namespace Morvet {

// Per-client facts about the device, filled by the backend at start.
struct DeviceTraits {
  bool touchScreen = false;
};

namespace Platform {

// Declares the "controls.*" settings (for --help and --set).
void DeclareControlSettings();
// True on a device with a touch screen or when touch controls are forced:
// the match then starts with the on-screen sticks, else with keyboard and mouse.
bool IsMobileBrowser(platform::Context& ctx);

}  // namespace Platform
}  // namespace Morvet
