#pragma once
// Plays an AnimatorController on a game object: holds parameter values, the
// current state and its time, follows transitions whose conditions hold,
// raises animation events and shows the current frame on the SpriteRenderer
// of the same object (when there is one).
//
// The animator advances in LateUpdate, so parameters written in any Update
// take effect in the same frame. Per frame: time advances by
// deltaTime x speed x state speed, events passed over are raised, then the
// first transition that holds (any-state ones first) switches state; the new
// state starts at time 0 and triggers its conditions used are consumed.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/AnimatorController.h"

namespace platform {

class Animator : public Component {
 public:
  float speed = 1;
  bool useUnscaledTime = false;
  // Raised with the event's name when playback reaches it.
  Event<const std::string&> onAnimationEvent;
  // Raised with the new state's name on every state change (also by Play).
  Event<const std::string&> onStateChanged;

  // Sets the controller and enters its default state with default parameters.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // Parameters. Unknown names or wrong types are logged once and ignored
  // (getters then read false/0).
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool HasParameter(const std::string& name) const;

  // Jumps to a state at a normalized time. An unknown state is logged and
  // the current state kept.
  void Play(const std::string& state, float normalizedTime = 0);
  const std::string& currentState() const { return state_ ? state_->name : empty_; }
  bool IsInState(const std::string& name) const { return state_ && state_->name == name; }
  // Time in cycles of the current state: 0.5 half way, 1.25 a quarter into
  // the second loop. A clip of zero length reads 1.
  float normalizedTime() const;
  // The frame showing now, or nullptr without frames.
  const Sprite* currentSprite() const;
  int currentFrame() const;

  // Advances by `dt` seconds (before speeds): what LateUpdate does each frame.
  void Advance(float dt);

  void Awake() override;
  void LateUpdate() override;

 private:
  const AnimatorParameter* Param(const std::string& name, AnimatorParameterType type) const;
  void Enter(const AnimatorState& state, float normalizedTime);
  void RaiseEvents(float from, float to);
  bool Holds(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  void ShowFrame();

  std::shared_ptr<const AnimatorController> controller_;
  const AnimatorState* state_ = nullptr;
  float time_ = 0;             // seconds into the state (not wrapped)
  std::uint64_t entries_ = 0;  // counts state entries, to notice a switch inside a callback
  std::map<std::string, float, std::less<>> values_;
  mutable std::set<std::string, std::less<>> reported_;
  std::string empty_;
};

}  // namespace platform
