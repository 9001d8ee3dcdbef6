#include "SandboxScene.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"

namespace arena {
namespace {

// Reports the frame rate the loop achieves once a second.
class Heartbeat : public platform::Component {
 public:
  void Start() override {
    InvokeRepeating("Report", 1.0f, 1.0f, [this] {
      platform::log::Info("sandbox: t=", time().time, " frames=", time().frameCount);
    });
  }
};

}  // namespace

void DeclareSandboxSettings() {
  platform::SettingsRegistry::Declare(
      "sandbox", {{"sandbox.boxes", 3, 1, 100, "boxes dropped onto the platform in the Sandbox scene"}});
}

void RegisterSandboxScene(platform::Context& ctx) {
  ctx.scenes().Register("Sandbox", [](platform::World& world) {
    world.CreateObject("heartbeat")->AddComponent<Heartbeat>();
  });
}

}  // namespace arena
