#pragma once
// The local player's controls as the character reads them: horizontal input
// (smoothed and raw), the aim stick, the fire button and a jump event. The
// default feed reads the input service's keyboard, mouse and gamepad
// bindings at the start of every frame; the on-screen controls replace the
// feed with SetFeed. One per client: ctx.Get<PlayerControls>().
#include <functional>
#include <optional>

#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace Morvet {

class PlayerControls final : public platform::Subsystem {
 public:
  explicit PlayerControls(platform::Context& ctx);
  ~PlayerControls() override;
  PlayerControls(const PlayerControls&) = delete;
  PlayerControls& operator=(const PlayerControls&) = delete;

  float horizontal = 0;
  float horizontalRaw = 0;
  float aimX = 0;
  float aimY = 0;
  bool shoot = false;
  // Raised once per jump press.
  platform::Event<> jump;

  // Fills the values for this frame (and raises jump); empty restores the
  // input-service feed.
  using Feed = std::function<void(PlayerControls&)>;
  void SetFeed(Feed feed) { feed_ = std::move(feed); }

  void BeginFrame() override;

 private:
  void ReadInput();
  platform::Context& ctx_;
  Feed feed_;
};

// Where a screen point lies in the world, as the view's camera tells it (the
// view sets `convert`); nothing while no one can tell (no view, no camera),
// and the pointer's aim then stays where it was. One per client:
// ctx.Get<PointerToWorld>().
struct PointerToWorld {
  std::function<std::optional<platform::Vec2>(platform::Vec2 screen)> convert;

  std::optional<platform::Vec2> operator()(platform::Vec2 screen) const {
    return convert ? convert(screen) : std::nullopt;
  }
};

}  // namespace Morvet
