#pragma once
// The local player's controls as the character reads them: horizontal input
// (smoothed and raw), the aim stick, the fire button and a jump event. The
// default feed reads the input service's keyboard, mouse and gamepad
// bindings at the start of every frame; the on-screen controls replace the
// feed with SetFeed. Where the pointer lies in the world is the view's to
// tell (its camera), through SetPointerToWorld. One per client:
// ctx.Get<PlayerControls>().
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

  // The world point under a screen point; nothing while no one can tell
  // (no view, or no camera), and the aim then stays where it was.
  using PointerToWorld = std::function<std::optional<platform::Vec2>(platform::Vec2 screen)>;
  void SetPointerToWorld(PointerToWorld convert) { pointerToWorld_ = std::move(convert); }
  std::optional<platform::Vec2> PointerInWorld(platform::Vec2 screen) const;

  void BeginFrame() override;

 private:
  void ReadInput();
  platform::Context& ctx_;
  Feed feed_;
  PointerToWorld pointerToWorld_;
};

}  // namespace Morvet
