#pragma once
// An input source driven by code: tests press and release keys, move sticks,
// the mouse and fingers, and type text, either at once or scheduled for a
// given frame. Frame n is the n-th snapshot taken (the first is frame 1; with
// one source per context that equals Time::frameCount of that frame).
#include <functional>
#include <map>
#include <vector>

#include "platform/input/InputSource.h"

namespace platform {

class ScriptedInputSource final : public InputSource {
 public:
  using Action = std::function<void(ScriptedInputSource&)>;

  void Press(Key k) { state_.keys[static_cast<std::size_t>(k)] = true; }
  void Release(Key k) { state_.keys[static_cast<std::size_t>(k)] = false; }
  void Press(MouseButton b) { state_.mouseButtons[static_cast<std::size_t>(b)] = true; }
  void Release(MouseButton b) { state_.mouseButtons[static_cast<std::size_t>(b)] = false; }
  void Press(GamepadButton b) {
    state_.gamepadConnected = true;
    state_.gamepadButtons[static_cast<std::size_t>(b)] = true;
  }
  void Release(GamepadButton b) { state_.gamepadButtons[static_cast<std::size_t>(b)] = false; }
  void SetAxis(GamepadAxis a, float value) {
    state_.gamepadConnected = true;
    state_.gamepadAxes[static_cast<std::size_t>(a)] = value;
  }
  // Pressed and released again before the next snapshot.
  void Tap(Key k) { state_.keysTapped[static_cast<std::size_t>(k)] = true; }
  void Tap(MouseButton b) { state_.mouseTapped[static_cast<std::size_t>(b)] = true; }
  void SetGamepadConnected(bool on) { state_.gamepadConnected = on; }
  void MoveMouse(Vec2 screen) { state_.mousePosition = screen; }
  void Scroll(float steps) { state_.mouseScroll += steps; }
  // Puts a finger down, or moves it when it is already down.
  void Touch(int fingerId, Vec2 screen);
  void Lift(int fingerId);
  // Text typed before the next snapshot.
  void Type(std::string_view utf8) { state_.text += utf8; }
  // Releases everything.
  void ReleaseAll();

  // Runs `action` just before snapshot `frame` is taken.
  void At(int frame, Action action) { scripted_.emplace(frame, std::move(action)); }
  int frame() const { return frame_; }

  InputSnapshot Sample() override;

 private:
  InputSnapshot state_;
  std::multimap<int, Action> scripted_;
  int frame_ = 0;
};

}  // namespace platform
