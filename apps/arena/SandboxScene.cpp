#include "SandboxScene.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"

namespace arena {
namespace {

// Watches a falling box and logs once where it comes to rest.
class RestReporter : public platform::Component {
 public:
  void Start() override { body_ = GetComponent<platform::Rigidbody2D>(); }
  void FixedUpdate() override {
    platform::Rigidbody2D* body = body_.Get();
    if (!body || reported_) return;
    // One step at 0.01 or faster sets the count back to zero, so a box that is slow only for a
    // moment, as when it starts from rest, is not reported.
    quietSteps_ = body->velocity().Length() < 0.01f ? quietSteps_ + 1 : 0;
    if (quietSteps_ == 25) {  // half a second without moving
      reported_ = true;
      platform::Vec2 p = body->position();
      platform::log::Info("sandbox: ", gameObject().name, " rests at (", std::round(p.x * 100) / 100, ", ",
                          std::round(p.y * 100) / 100, ") after ", time().time, " s");
    }
  }

 private:
  platform::Ref<platform::Rigidbody2D> body_;
  int quietSteps_ = 0;
  bool reported_ = false;
};

}  // namespace

namespace {

struct SandboxOptions {
  int boxes = 3;
};

const platform::SettingsTable<SandboxOptions> kSandboxSettings{
    "sandbox",
    {{"sandbox.boxes", &SandboxOptions::boxes, 1, 100, "boxes dropped onto the platform in the Sandbox scene"}}};

}  // namespace

void DeclareSandboxSettings() { kSandboxSettings.Declare(); }

// The builder keeps a reference to ctx, so the context must outlive the registration.
void RegisterSandboxScene(platform::Context& ctx) {
  ctx.scenes().Register("Sandbox", [&ctx](platform::World& world) {
    // A static platform 20 units wide with its top at y = 0.
    platform::GameObject* ground = world.CreateObject("platform");
    ground->transform().localPosition = {0, -0.5f, 0};
    ground->AddComponent<platform::BoxCollider2D>(platform::Vec2{20, 1});
    // Boxes dropped from different heights, a little apart.
    SandboxOptions options;
    kSandboxSettings.Apply(ctx.Get<platform::Settings>(), options);
    const int boxes = options.boxes;
    for (int i = 0; i < boxes; ++i) {
      platform::GameObject* box = world.CreateObject("box" + std::to_string(i + 1));
      // Six columns, x from -4 to 3.5, stay within the platform's -10 to 10. Box 7 (i = 6) is back
      // at x = -4 but at y = 15, 12 above box 1.
      box->transform().localPosition = {-4.0f + 1.5f * static_cast<float>(i % 6), 3.0f + 2.0f * static_cast<float>(i),
                                        0};
      box->AddComponent<platform::Rigidbody2D>();
      box->AddComponent<platform::BoxCollider2D>(platform::Vec2{1, 1});
      box->AddComponent<RestReporter>();
    }
  });
}

}  // namespace arena
