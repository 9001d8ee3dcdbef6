#pragma once
// The per-client input service: named axes and buttons, keys, mouse, gamepad,
// touches and typed text, read by components during the frame. It samples its
// source once at the start of every frame, so every reader sees the same
// values for the whole frame; "Down"/"Up" queries are true for exactly the
// frame in which the change was sampled.
//
// Default bindings (UseDefaultBindings, applied at construction):
//   Horizontal  A/D, Left/Right arrows; gamepad left stick x
//   Vertical    S/W, Down/Up arrows; gamepad left stick y
//   AimX, AimY  gamepad right stick
//   Jump        Space, W, Up arrow; gamepad South (A)
//   Fire1       left mouse button, Left Ctrl; gamepad right trigger, right shoulder
//   Fire2       right mouse button, E, F; gamepad West (X)   (melee strike)
//   Fire3       middle mouse button, G, Q; gamepad North (Y), left trigger (grenade)
//   Submit      Return, keypad Enter; gamepad South
//   Cancel      Escape; gamepad Start
//   Scoreboard  Tab; gamepad Back
// Number keys are read as keys: GetKeyDown(Key::Alpha1).
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Context.h"
#include "platform/input/InputSource.h"

namespace platform {

// A keyboard pair and/or a gamepad axis read as one value in -1..1.
// Keys are smoothed: the value moves toward the pressed direction by
// `sensitivity` per second and back to 0 by `gravity` per second; with `snap`
// a press of the opposite direction starts from 0. Gamepad values inside
// `deadZone` read 0 and are rescaled outside it (not smoothed).
struct AxisBinding {
  std::string name{};
  std::vector<Key> negativeKeys{}, positiveKeys{};
  std::optional<GamepadAxis> gamepadAxis{};
  bool invertGamepad = false;
  float gravity = 3, sensitivity = 3, deadZone = 0.19f;
  bool snap = true;
};

// Held while any of its keys, mouse buttons or gamepad buttons is held, or
// its gamepad axis is at or past `axisThreshold` (triggers).
struct ButtonBinding {
  std::string name{};
  std::vector<Key> keys{};
  std::vector<MouseButton> mouseButtons{};
  std::vector<GamepadButton> gamepadButtons{};
  std::optional<GamepadAxis> gamepadAxis{};
  float axisThreshold = 0.5f;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input final : public Subsystem {
 public:
  explicit Input(Context& ctx);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The device feed; nullptr (the default) reads as nothing pressed.
  void SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }
  InputSource* source() const { return source_.get(); }

  // Samples the source (the frame loop calls this before any Update).
  void BeginFrame() override;

  // Named axes and buttons. Unknown names are logged once and read 0/false.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  bool GetKey(Key k) const { return now_.KeyHeld(k); }
  bool GetKeyDown(Key k) const { return now_.KeyHeld(k) && !before_.KeyHeld(k); }
  bool GetKeyUp(Key k) const { return !now_.KeyHeld(k) && before_.KeyHeld(k); }
  bool anyKey() const;
  bool anyKeyDown() const;

  bool GetMouseButton(MouseButton b) const { return now_.MouseHeld(b); }
  bool GetMouseButtonDown(MouseButton b) const { return now_.MouseHeld(b) && !before_.MouseHeld(b); }
  bool GetMouseButtonUp(MouseButton b) const { return !now_.MouseHeld(b) && before_.MouseHeld(b); }
  Vec2 mousePosition() const { return now_.mousePosition; }
  Vec2 mouseDelta() const { return now_.mousePosition - before_.mousePosition; }
  float mouseScroll() const { return now_.mouseScroll; }

  bool gamepadConnected() const { return now_.gamepadConnected; }
  bool GetGamepadButton(GamepadButton b) const { return now_.ButtonHeld(b); }
  bool GetGamepadButtonDown(GamepadButton b) const { return now_.ButtonHeld(b) && !before_.ButtonHeld(b); }
  float GetGamepadAxis(GamepadAxis a) const { return now_.AxisValue(a); }

  // Fingers of this frame, including those lifted since the last frame
  // (phase Ended, reported once).
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch* GetTouch(int index) const;

  // Text typed since the last frame (UTF-8).
  const std::string& inputString() const { return now_.text; }

  // Bindings. Adding a binding with an existing name replaces it.
  void SetAxis(AxisBinding binding);
  void SetButton(ButtonBinding binding);
  bool HasAxis(std::string_view name) const { return FindAxis(name) != nullptr; }
  bool HasButton(std::string_view name) const { return FindButton(name) != nullptr; }
  void ClearBindings();
  void UseDefaultBindings();
  // Sets every smoothed axis back to 0.
  void ResetInputAxes();

 private:
  struct AxisState {
    AxisBinding binding;
    float keyValue = 0;  // smoothed keyboard part
    float value = 0, raw = 0;
  };
  struct ButtonState {
    ButtonBinding binding;
    bool held = false, wasHeld = false;
  };
  const AxisState* FindAxis(std::string_view name) const;
  const ButtonState* FindButton(std::string_view name) const;
  void UpdateAxis(AxisState& a, float dt);
  bool BindingHeld(const ButtonBinding& b) const;
  void UpdateTouches();
  void ReportUnknown(std::string_view kind, std::string_view name) const;

  Context& ctx_;
  std::shared_ptr<InputSource> source_;
  InputSnapshot now_, before_;
  std::vector<AxisState> axes_;
  std::vector<ButtonState> buttons_;
  std::vector<Touch> touches_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace platform
