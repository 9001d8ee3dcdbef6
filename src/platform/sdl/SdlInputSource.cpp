/*
 * Gathers SDL events into one running input state and hands out copies of it as snapshots.
 * HandleEvent changes that state as events arrive, while gamepads are polled only when Sample
 * runs. Sample also builds the touches from the finger list, copies the state, then clears what
 * belongs to a single snapshot: taps, wheel steps, text and lifted fingers. Held keys, held
 * buttons and the mouse position carry over. SetSurface has to follow the window's size, since
 * mouse and finger positions are converted with the latest sizes as each event is handled.
 */
#include "platform/sdl/SdlInputSource.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {
namespace {

std::size_t Index(Key k) { return static_cast<std::size_t>(k); }

// Buttons other than these three give -1, which HandleEvent must test before using the result as
// an array index.
int MouseIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::Left);
    case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::Right);
    case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::Middle);
    default: return -1;
  }
}

// The negative end reaches one step further than the positive one: -32768 / 32767 is slightly
// below -1, so the clamp brings it back to -1.
float Stick(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// The ranges are mapped by offset, which needs the letters and the F keys of Key to be consecutive
// and in SDL's order. Reordering Key would silently remap them.
Key KeyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  // SDL places 0 after 9, so the digit row starts at 1 and 0 is handled in the switch.
  // SDL_SCANCODE_3 lies 2 past SDL_SCANCODE_1 and becomes AlphaKey(3).
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return AlphaKey(1 + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::None;
  }
}

SdlInputSource::SdlInputSource() = default;

SdlInputSource::~SdlInputSource() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// Sizes are held at 1 or more so that ToScreen never divides by zero, even for a window reported
// as 0 wide.
void SdlInputSource::SetSurface(int windowW, int windowH, int pixelW, int pixelH) {
  windowW_ = std::max(1, windowW);
  windowH_ = std::max(1, windowH);
  pixelW_ = std::max(1, pixelW);
  pixelH_ = std::max(1, pixelH);
}

// Scales to drawing pixels, then flips y. With a 1280x720 window drawn at 2560x1440, (320, 180)
// becomes (640, 1440 - 360) = (640, 1080).
Vec2 SdlInputSource::ToScreen(float x, float y) const {
  float sx = static_cast<float>(pixelW_) / static_cast<float>(windowW_);
  float sy = static_cast<float>(pixelH_) / static_cast<float>(windowH_);
  return {x * sx, static_cast<float>(pixelH_) - y * sy};
}

// SDL gives finger positions as fractions of the window with y down, so the window size is not
// needed. On a 1280x720 surface (0.25, 0.25) becomes (320, 540).
Vec2 SdlInputSource::FingerToScreen(float nx, float ny) const {
  return {nx * static_cast<float>(pixelW_), (1 - ny) * static_cast<float>(pixelH_)};
}

// Can be called repeatedly: it scans every device and skips those already held. The comparison
// uses instance ids because a device index may shift when another device comes or goes.
void SdlInputSource::OpenControllers() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool open = std::any_of(controllers_.begin(), controllers_.end(), [&](SDL_GameController* c) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
    });
    if (open) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
      log::Info("sdl: gamepad connected: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
      controllers_.push_back(c);
    }
  }
}

// Returns the number of a finger that is down, or registers a new one. A lifted finger keeps its
// number until the next Sample: with 0 and 1 down and 0 just lifted, a new finger gets 2, but
// after a Sample it would get 0.
int SdlInputSource::FingerIndex(SDL_FingerID id) {
  for (const Finger& f : fingers_)
    if (f.id == id && !f.up) return f.index;
  // The smallest number no finger holds.
  int n = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.index == n; })) ++n;
  fingers_.push_back({id, n, {}, false});
  return n;
}

bool SdlInputSource::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      Key k = KeyFromScancode(e.key.keysym.scancode);
      if (k != Key::None) {
        // Set on the first press only, and not cleared by the key's release, so a press and
        // release between two samples still shows as a tap.
        if (!e.key.repeat) state_.keysTapped[Index(k)] = true;
        state_.keys[Index(k)] = true;
      }
      // Editing keys go into the typed text, every press and repeat.
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_BACKSPACE: state_.text += TextKeys::kBackspace; break;
        case SDL_SCANCODE_DELETE: state_.text += TextKeys::kDelete; break;
        case SDL_SCANCODE_LEFT: state_.text += TextKeys::kLeft; break;
        case SDL_SCANCODE_RIGHT: state_.text += TextKeys::kRight; break;
        case SDL_SCANCODE_HOME: state_.text += TextKeys::kHome; break;
        case SDL_SCANCODE_END: state_.text += TextKeys::kEnd; break;
        case SDL_SCANCODE_A:
          if (e.key.keysym.mod & KMOD_CTRL) state_.text += TextKeys::kSelectAll;
          break;
        default: break;
      }
      return true;
    }
    case SDL_KEYUP: {
      Key k = KeyFromScancode(e.key.keysym.scancode);
      if (k != Key::None) state_.keys[Index(k)] = false;
      return true;
    }
    // Typed characters and editing keys share one string, which keeps them in the order they were
    // entered.
    case SDL_TEXTINPUT: state_.text += e.text.text; return true;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as mouse events. They are dropped here and below because the
      // finger events already carry them, yet still count as input events.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      state_.mousePosition = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      state_.mousePosition = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      int b = MouseIndex(e.button.button);
      if (b < 0) return true;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      state_.mouseButtons[static_cast<std::size_t>(b)] = down;
      if (down) state_.mouseTapped[static_cast<std::size_t>(b)] = true;
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // preciseY can hold fractions of a step, and steps add up until the next Sample: 1 and 0.5
      // give 1.5.
      float steps = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      state_.mouseScroll += steps;
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: {
      int index = FingerIndex(e.tfinger.fingerId);
      // The number identifies one entry, since FingerIndex also avoids the numbers of lifted
      // fingers still in the list.
      for (Finger& f : fingers_)
        if (f.index == index) f.position = FingerToScreen(e.tfinger.x, e.tfinger.y);
      return true;
    }
    // The finger is only marked here. Sample removes it, after showing it once if no snapshot had
    // it yet.
    case SDL_FINGERUP:
      for (Finger& f : fingers_)
        if (f.id == e.tfinger.fingerId && !f.up) {
          f.position = FingerToScreen(e.tfinger.x, e.tfinger.y);
          f.up = true;
        }
      return true;
    case SDL_CONTROLLERDEVICEADDED: OpenControllers(); return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        // For a removal, SDL's which is an instance id, not the device index it is for an
        // addition.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          log::Info("sdl: gamepad disconnected");
          SDL_GameControllerClose(*it);
          controllers_.erase(it);
          // The erase invalidates the iterator, so the loop must end here.
          break;
        }
      }
      return true;
    case SDL_WINDOWEVENT:
      // Only held states are dropped; taps and text already gathered still reach the next
      // snapshot. The result stays false because this is a window event.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        state_.keys.fill(false);
        state_.mouseButtons.fill(false);
      }
      return false;
    default: return false;
  }
}

// Rebuilds the gamepad state from zero each time, so nothing stays pressed after the last gamepad
// is unplugged. If the first one goes, the next in the list takes its place.
void SdlInputSource::ReadController() {
  state_.gamepadConnected = !controllers_.empty();
  state_.gamepadButtons.fill(false);
  state_.gamepadAxes.fill(0);
  if (controllers_.empty()) return;
  SDL_GameController* c = controllers_.front();
  // The position in this table is the index into gamepadButtons, so its order must match the input
  // layer's numbering of buttons.
  static constexpr SDL_GameControllerButton kButtons[kGamepadButtonCount] = {SDL_CONTROLLER_BUTTON_A,
                                                                             SDL_CONTROLLER_BUTTON_B,
                                                                             SDL_CONTROLLER_BUTTON_X,
                                                                             SDL_CONTROLLER_BUTTON_Y,
                                                                             SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                                             SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                                             SDL_CONTROLLER_BUTTON_BACK,
                                                                             SDL_CONTROLLER_BUTTON_START,
                                                                             SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                                             SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                                                                             SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                                             SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                                             SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                                             SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  for (std::size_t i = 0; i < kGamepadButtonCount; ++i)
    state_.gamepadButtons[i] = SDL_GameControllerGetButton(c, kButtons[i]) != 0;
  auto axis = [&](SDL_GameControllerAxis a) { return Stick(SDL_GameControllerGetAxis(c, a)); };
  // SDL's stick y grows downwards; the input layer's grows upwards.
  state_.gamepadAxes[static_cast<std::size_t>(GamepadAxis::LeftX)] = axis(SDL_CONTROLLER_AXIS_LEFTX);
  state_.gamepadAxes[static_cast<std::size_t>(GamepadAxis::LeftY)] = -axis(SDL_CONTROLLER_AXIS_LEFTY);
  state_.gamepadAxes[static_cast<std::size_t>(GamepadAxis::RightX)] = axis(SDL_CONTROLLER_AXIS_RIGHTX);
  state_.gamepadAxes[static_cast<std::size_t>(GamepadAxis::RightY)] = -axis(SDL_CONTROLLER_AXIS_RIGHTY);
  state_.gamepadAxes[static_cast<std::size_t>(GamepadAxis::LeftTrigger)] =
      std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  state_.gamepadAxes[static_cast<std::size_t>(GamepadAxis::RightTrigger)] =
      std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
}

// Each call consumes the taps, wheel steps and text, so a second call without new events in
// between finds none.
InputSnapshot SdlInputSource::Sample() {
  ReadController();
  state_.touches.clear();
  for (Finger& f : fingers_) {
    // A finger lifted after it was reported is left out. One that went down and up since the last
    // call is not yet reported, so it appears this once.
    if (f.up && f.reported) continue;
    state_.touches.push_back({f.index, f.position});
    f.reported = true;
  }
  // The copy has to be taken before the clearing below, or the taps and text would be lost.
  InputSnapshot out = state_;
  // Taps, wheel steps and text are per snapshot; lifted fingers go.
  state_.keysTapped.fill(false);
  state_.mouseTapped.fill(false);
  state_.mouseScroll = 0;
  state_.text.clear();
  // Each lifted finger has been in a snapshot by now, so erasing them loses no tap and frees their
  // numbers.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.up; }),
                 fingers_.end());
  return out;
}

}  // namespace platform
