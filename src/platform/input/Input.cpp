/*
 * Turns one device snapshot per frame into named axes, named buttons and touches with phases.
 * BeginFrame keeps the previous snapshot, takes a new one, completes it and then updates every
 * binding from it. The getters only read that stored result, so all callers in a frame get the
 * same answer, and BeginFrame has to run once per frame before they are asked. Down and up events
 * come from comparing a frame with the one before.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Rescales what lies beyond the dead zone so the output starts at 0 instead of jumping. With a
// dead zone of 0.2, -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, so -0.5.
float ApplyDeadZone(float v, float dead) {
  float a = std::fabs(v);
  if (a <= dead) return 0;
  // A dead zone of 1 or more would divide by zero or a negative number, so it silences the axis.
  float scaled = dead < 1 ? (a - dead) / (1 - dead) : 0;
  return std::copysign(std::min(scaled, 1.0f), v);
}

bool AnyHeld(const std::vector<Key>& keys, const InputSnapshot& s) {
  return std::any_of(keys.begin(), keys.end(), [&](Key k) { return s.KeyHeld(k); });
}

}  // namespace

Input::Input(Context& ctx) : ctx_(ctx) {
  UseDefaultBindings();
  ctx_.AddSubsystem(this);
}

// Pairs with AddSubsystem in the constructor, as the context was given a pointer to this object.
Input::~Input() { ctx_.RemoveSubsystem(this); }

void Input::BeginFrame() {
  before_ = now_;
  before_.text.clear();
  now_ = source_ ? source_->Sample() : InputSnapshot{};
  // A key flagged as tapped counts as held for this frame even if it is already up, so a very
  // short press still gives a down event.
  for (std::size_t i = 0; i < kKeyCount; ++i) now_.keys[i] = now_.keys[i] || now_.keysTapped[i];
  for (std::size_t i = 0; i < kMouseButtonCount; ++i)
    now_.mouseButtons[i] = now_.mouseButtons[i] || now_.mouseTapped[i];
  // Clears whatever the source left in the pad fields, so buttons do not stay held after a
  // disconnect.
  if (!now_.gamepadConnected) {
    now_.gamepadButtons.fill(false);
    now_.gamepadAxes.fill(0);
  }
  // Unscaled time keeps the axes responsive while game time is paused or slowed.
  float dt = ctx_.time().unscaledDeltaTime;
  for (auto& a : axes_) UpdateAxis(a, dt);
  // Edges belong to the whole binding: pressing a second key of a button that is already held
  // gives no new down event.
  for (auto& b : buttons_) {
    b.wasHeld = b.held;
    b.held = BindingHeld(b.binding);
  }
  UpdateTouches();
}

void Input::UpdateAxis(AxisState& a, float dt) {
  const AxisBinding& b = a.binding;
  // Opposite keys held together cancel to 0, and the axis then falls back at the gravity rate.
  float target = (AnyHeld(b.positiveKeys, now_) ? 1.0f : 0.0f) - (AnyHeld(b.negativeKeys, now_) ? 1.0f : 0.0f);
  if (target != 0) {
    // With snap, a reversal starts from 0: at 0.8 with the target -1, the value drops to 0 and
    // moves on from there instead of first undoing the 0.8.
    if (b.snap && a.keyValue != 0 && (a.keyValue > 0) != (target > 0)) a.keyValue = 0;
    a.keyValue = math::MoveTowards(a.keyValue, target, b.sensitivity * dt);
  } else {
    a.keyValue = math::MoveTowards(a.keyValue, 0, b.gravity * dt);
  }
  float pad = 0;
  if (b.gamepadAxis) {
    pad = ApplyDeadZone(now_.AxisValue(*b.gamepadAxis), b.deadZone);
    if (b.invertGamepad) pad = -pad;
  }
  // The stronger device wins, and keys win a tie; adding them could exceed 1.
  a.value = std::fabs(pad) > std::fabs(a.keyValue) ? pad : a.keyValue;
  // Raw skips the key smoothing and prefers keys over the pad, whose dead zone still applies.
  a.raw = target != 0 ? target : pad;
}

bool Input::BindingHeld(const ButtonBinding& b) const {
  if (AnyHeld(b.keys, now_)) return true;
  for (MouseButton m : b.mouseButtons)
    if (now_.MouseHeld(m)) return true;
  for (GamepadButton g : b.gamepadButtons)
    if (now_.ButtonHeld(g)) return true;
  // Lets an analog trigger act as a button; the threshold is compared with the unfiltered axis
  // value.
  return b.gamepadAxis && now_.AxisValue(*b.gamepadAxis) >= b.axisThreshold;
}

// Matches fingers by id against the last frame. Touches that had already ended are left out first,
// so Ended is reported for exactly one frame and a reused id starts again as Began.
void Input::UpdateTouches() {
  std::vector<Touch> previous;
  for (const Touch& t : touches_)
    if (t.phase != TouchPhase::Ended) previous.push_back(t);
  touches_.clear();
  for (const TouchPoint& p : now_.touches) {
    auto old = std::find_if(previous.begin(), previous.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
    Touch t{p.fingerId, p.position, {}, TouchPhase::Began};
    if (old != previous.end()) {
      t.deltaPosition = p.position - old->position;
      t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
      // Removing each match leaves only lifted fingers in the list, which become the Ended entries
      // below.
      previous.erase(old);
    }
    touches_.push_back(t);
  }
  for (Touch& gone : previous) {
    gone.deltaPosition = {};
    gone.phase = TouchPhase::Ended;
    touches_.push_back(gone);
  }
}

// The pointer is good until the next BeginFrame, which rebuilds the list.
const Touch* Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return nullptr;
  return &touches_[static_cast<std::size_t>(index)];
}

// Covers keyboard and mouse only; gamepad buttons and touches do not count.
bool Input::anyKey() const {
  return std::any_of(now_.keys.begin(), now_.keys.end(), [](bool b) { return b; }) ||
         std::any_of(now_.mouseButtons.begin(), now_.mouseButtons.end(), [](bool b) { return b; });
}

bool Input::anyKeyDown() const {
  for (std::size_t i = 0; i < kKeyCount; ++i)
    if (now_.keys[i] && !before_.keys[i]) return true;
  for (std::size_t i = 0; i < kMouseButtonCount; ++i)
    if (now_.mouseButtons[i] && !before_.mouseButtons[i]) return true;
  return false;
}

const Input::AxisState* Input::FindAxis(std::string_view name) const {
  for (auto& a : axes_)
    if (a.binding.name == name) return &a;
  return nullptr;
}

const Input::ButtonState* Input::FindButton(std::string_view name) const {
  for (auto& b : buttons_)
    if (b.binding.name == name) return &b;
  return nullptr;
}

// Remembers each kind and name, so a getter polled every frame logs a missing binding once.
void Input::ReportUnknown(std::string_view kind, std::string_view name) const {
  std::string key = std::string(kind) + ":" + std::string(name);
  if (reported_.insert(key).second) log::Error("(Input) ", kind, " \"", name, "\" is not set up");
}

float Input::GetAxis(std::string_view name) const {
  if (auto* a = FindAxis(name)) return a->value;
  ReportUnknown("axis", name);
  return 0;
}

float Input::GetAxisRaw(std::string_view name) const {
  if (auto* a = FindAxis(name)) return a->raw;
  ReportUnknown("axis", name);
  return 0;
}

bool Input::GetButton(std::string_view name) const {
  if (auto* b = FindButton(name)) return b->held;
  ReportUnknown("button", name);
  return false;
}

bool Input::GetButtonDown(std::string_view name) const {
  if (auto* b = FindButton(name)) return b->held && !b->wasHeld;
  ReportUnknown("button", name);
  return false;
}

bool Input::GetButtonUp(std::string_view name) const {
  if (auto* b = FindButton(name)) return !b->held && b->wasHeld;
  ReportUnknown("button", name);
  return false;
}

// Names stay unique: an existing axis is replaced in place and loses its smoothed value.
void Input::SetAxis(AxisBinding binding) {
  for (auto& a : axes_)
    if (a.binding.name == binding.name) {
      a = AxisState{std::move(binding)};
      return;
    }
  axes_.push_back(AxisState{std::move(binding)});
}

void Input::SetButton(ButtonBinding binding) {
  for (auto& b : buttons_)
    if (b.binding.name == binding.name) {
      b = ButtonState{std::move(binding)};
      return;
    }
  buttons_.push_back(ButtonState{std::move(binding)});
}

void Input::ClearBindings() {
  axes_.clear();
  buttons_.clear();
}

// Buttons are untouched. A key still held builds its axis up again from 0 at the next BeginFrame.
void Input::ResetInputAxes() {
  for (auto& a : axes_) a.keyValue = a.value = a.raw = 0;
}

// Drops custom bindings as well, since the lists are cleared first.
void Input::UseDefaultBindings() {
  ClearBindings();
  SetAxis({.name = "Horizontal",
           .negativeKeys = {Key::A, Key::LeftArrow},
           .positiveKeys = {Key::D, Key::RightArrow},
           .gamepadAxis = GamepadAxis::LeftX});
  SetAxis({.name = "Vertical",
           .negativeKeys = {Key::S, Key::DownArrow},
           .positiveKeys = {Key::W, Key::UpArrow},
           .gamepadAxis = GamepadAxis::LeftY});
  // The aim axes have no keys, so their value comes from the right stick alone.
  SetAxis({.name = "AimX", .gamepadAxis = GamepadAxis::RightX});
  SetAxis({.name = "AimY", .gamepadAxis = GamepadAxis::RightY});
  // Bindings may share inputs: W and the up arrow also drive Vertical, and the South button also
  // triggers Submit.
  SetButton({.name = "Jump", .keys = {Key::Space, Key::W, Key::UpArrow}, .gamepadButtons = {GamepadButton::South}});
  SetButton({.name = "Fire1",
             .keys = {Key::LeftControl},
             .mouseButtons = {MouseButton::Left},
             .gamepadButtons = {GamepadButton::RightShoulder},
             .gamepadAxis = GamepadAxis::RightTrigger});
  SetButton({.name = "Fire2",
             .keys = {Key::E, Key::F},
             .mouseButtons = {MouseButton::Right},
             .gamepadButtons = {GamepadButton::West}});
  SetButton({.name = "Fire3",
             .keys = {Key::G, Key::Q},
             .mouseButtons = {MouseButton::Middle},
             .gamepadButtons = {GamepadButton::North},
             .gamepadAxis = GamepadAxis::LeftTrigger});
  SetButton({.name = "Submit", .keys = {Key::Return, Key::KeypadEnter}, .gamepadButtons = {GamepadButton::South}});
  SetButton({.name = "Cancel", .keys = {Key::Escape}, .gamepadButtons = {GamepadButton::Start}});
  SetButton({.name = "Scoreboard", .keys = {Key::Tab}, .gamepadButtons = {GamepadButton::Back}});
}

}  // namespace platform
