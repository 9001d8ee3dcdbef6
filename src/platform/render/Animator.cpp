/*
 * Steps a state machine of sprite clips through time and copies the due frame to the
 * SpriteRenderer. Advance moves the clock, raises the events passed and then looks for a
 * transition; Enter performs every switch to a state. Listeners may call Play or SetController in
 * the middle of a pass, so entries_ is compared around callbacks and a changed count ends the
 * pass. state_ points into the controller that controller_ keeps alive, so the two have to change
 * together.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {
namespace {

const char* ParamTypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // The old state belonged to the previous controller. Counting here as well stops a running pass
  // even when the new controller is null or has no states and Enter is not called.
  state_ = nullptr;
  ++entries_;
  values_.clear();
  if (!controller_) return;
  // Defaults are filled in before Enter, whose listeners may already read parameters.
  for (auto& p : controller_->parameters) values_[p.name] = p.defaultValue;
  const AnimatorState* start =
      controller_->defaultState.empty() ? nullptr : controller_->FindState(controller_->defaultState);
  // An unnamed or unknown default state falls back to the first one listed.
  if (!start && !controller_->states.empty()) start = &controller_->states.front();
  if (start) Enter(*start, 0);
}

// Enter may have run before a SpriteRenderer was added, so the frame is shown again.
void Animator::Awake() {
  if (state_) ShowFrame();
}

void Animator::LateUpdate() { Advance(useUnscaledTime ? time().unscaledDeltaTime : time().deltaTime); }

// Finds a declared parameter of the given type, else logs and returns null. The prefixes in
// reported_ keep the kinds of message apart; the set is not cleared with the controller, so each
// is logged once per animator.
const AnimatorParameter* Animator::Param(const std::string& name, AnimatorParameterType type) const {
  if (controller_) {
    for (auto& p : controller_->parameters) {
      if (p.name != name) continue;
      if (p.type == type) return &p;
      if (reported_.insert("type:" + name).second)
        log::Error("(Animator) parameter \"", name, "\" is a ", ParamTypeName(p.type), ", not a ", ParamTypeName(type));
      return nullptr;
    }
  }
  if (reported_.insert("param:" + name).second) log::Error("(Animator) parameter \"", name, "\" does not exist");
  return nullptr;
}

bool Animator::HasParameter(const std::string& name) const { return values_.count(name) != 0; }

void Animator::SetBool(const std::string& name, bool value) {
  if (Param(name, AnimatorParameterType::Bool)) values_[name] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
  // at() cannot throw here: Param found the name in the controller, and SetController gave each
  // declared parameter a value.
  return Param(name, AnimatorParameterType::Bool) && values_.at(name) != 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (Param(name, AnimatorParameterType::Float)) values_[name] = value;
}
float Animator::GetFloat(const std::string& name) const {
  return Param(name, AnimatorParameterType::Float) ? values_.at(name) : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (Param(name, AnimatorParameterType::Int)) values_[name] = static_cast<float>(value);
}
int Animator::GetInteger(const std::string& name) const {
  return Param(name, AnimatorParameterType::Int) ? static_cast<int>(values_.at(name)) : 0;
}
// The trigger stays set over frames until a transition testing it is taken, ResetTrigger clears it
// or the controller is set again.
void Animator::SetTrigger(const std::string& name) {
  if (Param(name, AnimatorParameterType::Trigger)) values_[name] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Param(name, AnimatorParameterType::Trigger)) values_[name] = 0;
}

void Animator::Play(const std::string& state, float normalizedTime) {
  const AnimatorState* s = controller_ ? controller_->FindState(state) : nullptr;
  if (!s) {
    log::Error("(Animator) state \"", state, "\" does not exist on ", gameObject().name);
    return;
  }
  Enter(*s, normalizedTime);
}

// Re-entering the current state also restarts it and counts as an entry. Listeners are called
// last, so they see the new state and frame, and may switch again.
void Animator::Enter(const AnimatorState& state, float normalizedTime) {
  state_ = &state;
  // Not wrapped: 1.25 on a clip of 0.8 s starts at 1.0 s, inside the second loop.
  time_ = std::max(0.0f, normalizedTime) * state.clip.length();
  ++entries_;
  ShowFrame();
  onStateChanged.Raise(state.name);
}

float Animator::normalizedTime() const {
  if (!state_) return 0;
  float len = state_->clip.length();
  // Reading 1 for an empty clip avoids the division and lets exit times up to 1 pass at once.
  return len > 0 ? time_ / len : 1.0f;
}

int Animator::currentFrame() const {
  if (!state_ || state_->clip.frames.empty()) return -1;
  const AnimationClip& c = state_->clip;
  float len = c.length();
  // With length 0.4 s, 10 fps and 4 frames, time 0.95 wraps to 0.15 and shows frame 1. Without
  // looping it stops at 0.4, which gives 4 and is clamped to frame 3.
  float t = c.loop && len > 0 ? std::fmod(time_, len) : std::min(time_, len);
  int last = static_cast<int>(c.frames.size()) - 1;
  return std::clamp(static_cast<int>(std::floor(t * c.fps)), 0, last);
}

const Sprite* Animator::currentSprite() const {
  int f = currentFrame();
  return f < 0 ? nullptr : &state_->clip.frames[static_cast<std::size_t>(f)];
}

void Animator::ShowFrame() {
  const Sprite* s = currentSprite();
  if (!s) return;
  if (auto* r = GetComponent<SpriteRenderer>()) r->sprite = *s;
}

// Raises events in the half-open span from `from` up to but not including `to`, so one on the
// border of two steps is raised once, by the later step.
void Animator::RaiseEvents(float from, float to) {
  const AnimationClip& c = state_->clip;
  const std::uint64_t entry = entries_;
  float len = c.length();
  // Collect first: a listener may switch state, which ends this pass.
  std::vector<std::pair<float, const std::string*>> due;
  for (auto& e : c.events) {
    float at = c.EventTime(e);
    if (len <= 0) {
      // A clip without length raises its events once, on the step that leaves time 0.
      if (from <= 0 && to > 0) due.push_back({0, &e.name});
    } else if (c.loop) {
      // Tests the event in each loop the step touches. With length 1, an event at 0.25 and a step
      // from 0.9 to 2.3, it is due at 1.25 and 2.25.
      for (float k = std::floor(from / len); k <= std::floor(to / len); ++k) {
        float t = k * len + at;
        if (t >= from && t < to) due.push_back({t, &e.name});
      }
    } else {
      float a = std::min(from, len), b = std::min(to, len);
      // The second test is for events at the end, which the half-open span would miss because b
      // never exceeds len. From 0.9 to 1.1 with length 1, an event at 1 is raised here, and later
      // steps start past the end.
      if ((at >= a && at < b) || (at >= len && from < len && to >= len)) due.push_back({at, &e.name});
    }
  }
  // Puts events of several loops in time order; those due together keep their listed order.
  std::stable_sort(due.begin(), due.end(), [](auto& x, auto& y) { return x.first < y.first; });
  for (auto& [t, name] : due) {
    std::string copy = *name;  // the controller may be replaced by a listener
    onAnimationEvent.Raise(copy);
    // The remaining names point into a controller the listener may have released, so this check
    // comes before the next one is read.
    if (entries_ != entry) return;
  }
}

bool Animator::Holds(const AnimatorTransition& t) const {
  // Time in cycles keeps growing over loops, so an exit time of 0.75 holds from there on, not just
  // in that part of each loop.
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  for (auto& c : t.conditions) {
    auto it = values_.find(c.parameter);
    if (it == values_.end()) {
      if (reported_.insert("cond:" + c.parameter).second)
        log::Error("(Animator) transition to \"", t.to, "\" tests unknown parameter \"", c.parameter, "\"");
      return false;
    }
    float v = it->second;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v != 0; break;
      case ConditionMode::IfNot: ok = v == 0; break;
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Clears only triggers this transition tests, whatever the condition mode. It runs before Enter,
// so a trigger set again by an onStateChanged listener survives.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  if (!controller_) return;
  for (auto& c : t.conditions)
    for (auto& p : controller_->parameters)
      if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) values_[p.name] = 0;
}

void Animator::Advance(float dt) {
  if (!state_) return;
  const std::uint64_t entry = entries_;
  float from = time_;
  // A negative speed holds time still instead of running it backwards.
  time_ += std::max(0.0f, dt * speed * state_->speed);
  RaiseEvents(from, time_);
  if (entries_ != entry || !state_) return;

  // Returns false for an unknown target, leaving triggers set, so the search moves on to the next
  // transition.
  auto take = [&](const AnimatorTransition& t) {
    const AnimatorState* target = controller_->FindState(t.to);
    if (!target) {
      if (reported_.insert("to:" + t.to).second) log::Error("(Animator) transition to unknown state \"", t.to, "\"");
      return false;
    }
    ConsumeTriggers(t);
    Enter(*target, 0);
    return true;
  };
  // Skipping the current state keeps a condition that stays true from restarting it every frame.
  // At most one transition is taken per call.
  for (auto& t : controller_->anyStateTransitions)
    if (t.to != state_->name && Holds(t) && take(t)) return;
  for (auto& t : state_->transitions)
    if (Holds(t) && take(t)) return;
  ShowFrame();
}

}  // namespace platform
