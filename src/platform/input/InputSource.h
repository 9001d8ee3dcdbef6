#pragma once
// Where input comes from. Once per frame the `Input` service asks its source
// for a snapshot of the devices; the SDL backend fills it from its event
// queue, tests use `ScriptedInputSource`.
//
// Screen positions are in pixels with the origin at the bottom-left corner of
// the window and y growing upwards (the same space as Camera and Canvas).
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Keys.h"

namespace platform {

// One finger on the screen as the device reports it.
struct TouchPoint {
  int fingerId = 0;
  Vec2 position;
};

// Editing keys travel in the typed text (InputSnapshot::text) as control
// characters, one per press and per key repeat, in order with the typed
// characters, so quick taps within one frame all count.
namespace TextKeys {
inline constexpr char kBackspace = '\b';
inline constexpr char kDelete = '\x7f';
inline constexpr char kLeft = '\x1c';
inline constexpr char kRight = '\x1d';
inline constexpr char kHome = '\x1e';
inline constexpr char kEnd = '\x1f';
inline constexpr char kSelectAll = '\x11';
}  // namespace TextKeys

struct InputSnapshot {
  std::array<bool, kKeyCount> keys{};
  std::array<bool, kMouseButtonCount> mouseButtons{};
  // Went down at some point since the last snapshot, even if already released
  // again: a tap shorter than a frame still reads as one frame held.
  std::array<bool, kKeyCount> keysTapped{};
  std::array<bool, kMouseButtonCount> mouseTapped{};
  Vec2 mousePosition;
  float mouseScroll = 0;  // wheel steps since the last snapshot, up positive
  bool gamepadConnected = false;
  std::array<bool, kGamepadButtonCount> gamepadButtons{};
  std::array<float, kGamepadAxisCount> gamepadAxes{};
  // Fingers down now; a finger missing from the next snapshot has ended.
  std::vector<TouchPoint> touches;
  // Text typed since the last snapshot (UTF-8) with the editing keys (TextKeys), for input fields.
  std::string text;

  bool KeyHeld(Key k) const { return keys[static_cast<std::size_t>(k)]; }
  bool MouseHeld(MouseButton b) const { return mouseButtons[static_cast<std::size_t>(b)]; }
  bool ButtonHeld(GamepadButton b) const { return gamepadButtons[static_cast<std::size_t>(b)]; }
  float AxisValue(GamepadAxis a) const { return gamepadAxes[static_cast<std::size_t>(a)]; }
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The devices' state now. Called once at the start of every frame.
  virtual InputSnapshot Sample() = 0;
};

}  // namespace platform
