#pragma once
// Device codes the input layer understands: keyboard keys, mouse buttons,
// gamepad buttons and axes. Backends translate their own codes to these.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class Key : std::uint8_t {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Return,
  KeypadEnter,
  Escape,
  Tab,
  Backspace,
  Delete,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count  // number of keys; not a key
};

enum class MouseButton : std::uint8_t { Left = 0, Right, Middle, Count };

// Positional names (South is A on an Xbox pad, Cross on a PlayStation pad).
enum class GamepadButton : std::uint8_t {
  South = 0,
  East,
  West,
  North,
  LeftShoulder,
  RightShoulder,
  Back,
  Start,
  LeftStick,
  RightStick,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

// Sticks in -1..1 with up and right positive; triggers in 0..1.
enum class GamepadAxis : std::uint8_t { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
inline constexpr std::size_t kMouseButtonCount = static_cast<std::size_t>(MouseButton::Count);
inline constexpr std::size_t kGamepadButtonCount = static_cast<std::size_t>(GamepadButton::Count);
inline constexpr std::size_t kGamepadAxisCount = static_cast<std::size_t>(GamepadAxis::Count);

// Key::Alpha0 + n for n in 0..9 (number row).
constexpr Key AlphaKey(int n) {
  return n < 0 || n > 9 ? Key::None : static_cast<Key>(static_cast<int>(Key::Alpha0) + n);
}

// Lower-case names ("a", "alpha1", "space", "leftarrow", "f5") for settings
// files and logs, and back; unknown names give nullopt.
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace platform
