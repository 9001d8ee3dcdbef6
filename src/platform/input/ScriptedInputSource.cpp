/*
 * Keeps one input state that scripted calls change, and hands out a copy of it per snapshot. Held
 * keys, buttons, axes and touches carry over to the next snapshot, while taps, text and wheel
 * steps are cleared once copied.
 */
#include "platform/input/ScriptedInputSource.h"

#include <algorithm>

namespace platform {

void ScriptedInputSource::Touch(int fingerId, Vec2 screen) {
  for (auto& t : state_.touches)
    if (t.fingerId == fingerId) {
      t.position = screen;
      return;
    }
  state_.touches.push_back(TouchPoint{fingerId, screen});
}

void ScriptedInputSource::Lift(int fingerId) {
  std::erase_if(state_.touches, [&](const TouchPoint& t) { return t.fingerId == fingerId; });
}

void ScriptedInputSource::ReleaseAll() {
  state_.keys.fill(false);
  state_.mouseButtons.fill(false);
  state_.gamepadButtons.fill(false);
  state_.gamepadAxes.fill(0);
  state_.touches.clear();
}

InputSnapshot ScriptedInputSource::Sample() {
  // Counting comes first, so an action scheduled for frame 1 runs in the first call; one added for
  // a frame already counted stays in the map unrun.
  ++frame_;
  auto [first, last] = scripted_.equal_range(frame_);
  // Due actions are copied out and their entries erased before the first one runs, so an action
  // can call At without disturbing this walk.
  std::vector<Action> due;
  for (auto it = first; it != last; ++it) due.push_back(it->second);
  scripted_.erase(first, last);
  for (auto& action : due) action(*this);
  InputSnapshot out = state_;
  // Typed text and wheel steps are events: each reaches one snapshot only.
  state_.text.clear();
  state_.mouseScroll = 0;
  state_.keysTapped.fill(false);
  state_.mouseTapped.fill(false);
  return out;
}

}  // namespace platform
