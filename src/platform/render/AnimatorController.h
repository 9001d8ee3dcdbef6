#pragma once
// The data an Animator plays: parameters, states with their clips, and
// transitions between states on parameter conditions. Built in code or loaded
// from content; shared between all animators that use it, and not changed
// while they use it (animators point into its states).
#include <string>
#include <vector>

#include "platform/render/Sprite.h"

namespace platform {

// A named moment of a clip: raised when playback reaches that frame.
struct AnimationEvent {
  int frame = 0;  // may equal frames.size(): the end of the clip
  std::string name;
};

struct AnimationClip {
  std::vector<Sprite> frames;
  float fps = 12;
  bool loop = true;
  // Length of a clip without frames (a pure timing clip), in seconds.
  float duration = 0;
  std::vector<AnimationEvent> events;

  float length() const { return frames.empty() || fps <= 0 ? duration : static_cast<float>(frames.size()) / fps; }
  float EventTime(const AnimationEvent& e) const {
    return fps > 0 && !frames.empty() ? static_cast<float>(e.frame) / fps : 0;
  }
};

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;  // bools and triggers: non-zero is set
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// If/IfNot test bools and triggers; the others compare floats and ints to
// `threshold`.
struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  // With an exit time the transition waits until the state's normalized time
  // reaches `exitTime` (1 = the end of one cycle).
  bool hasExitTime = false;
  float exitTime = 1;
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1;
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  // Checked before the current state's own transitions, from every state
  // except their own target.
  std::vector<AnimatorTransition> anyStateTransitions;
  std::string defaultState;  // empty: the first state

  const AnimatorState* FindState(const std::string& name) const {
    for (auto& s : states)
      if (s.name == name) return &s;
    return nullptr;
  }
};

}  // namespace platform
