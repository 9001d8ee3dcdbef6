#pragma once
// Where a character has been, as the referee took it, and the bounds of an
// honest move: the referee rewinds a target along its track to judge a hit,
// and refuses a published position the character cannot have reached from
// the track's earlier ones (a teleport, a speed hack).
#include <deque>
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace Morvet {

// The fastest honest motion: walking on the ground, taking off upward (a jump
// or a jump pad's launch) and falling. The owner's positions reach the
// referee stamped with the service's arrival time, so a gap between two of
// them may be up to `jitter` seconds shorter than the time the character
// had; `slack` units cover the rounding of the published positions.
struct MoveLimits {
  float run = 5.5f;
  float rise = 30;
  float fall = 45;
  double jitter = 0.25;
  float slack = 0.5f;
  float gravity = 29.43f;
};

class MotionTrack {
 public:
  struct Sample {
    double at = 0;
    platform::Vec2 pos;
  };
  // Seconds of samples kept: the longest a shot's hit may trail the shot
  // plus the rewind.
  static constexpr double kKeep = 4.0;
  // Seconds back a new position is checked against the samples: long enough
  // to catch a steady speed hack.
  static constexpr double kBaseline = 2.0;

  void Add(double at, platform::Vec2 pos);
  // Starts over at `pos` (a pass through a portal, a correction): earlier
  // samples no longer bound the next moves, though they stay for the rewind.
  void Restart(double at, platform::Vec2 pos);
  bool empty() const { return samples_.empty(); }
  const Sample& last() const { return samples_.back(); }
  // Where it was at `t`: the last sample at or before `t`, else the first.
  std::optional<platform::Vec2> At(double t) const;
  // The positions it held from `from` to `to`: the samples between, and the
  // one before `from` (where it still was at `from`).
  std::vector<platform::Vec2> Between(double from, double to) const;
  // Whether `to` at time `at` is within `limits` of the last sample and every
  // sample of the last `kBaseline` seconds since the last restart (the long gaps catch a steady
  // speed hack that each short gap's jitter allowance would let through).
  bool Reachable(double at, platform::Vec2 to, const MoveLimits& limits) const;
  // Whether it restarted between `from` and `to`.
  bool RestartedWithin(double from, double to) const;
  // Whether two samples between `from` and `to` lie further apart than any
  // motion covers in their time (a portal pass of a copy the referee moves).
  bool JumpedWithin(double from, double to) const;

 private:
  std::deque<Sample> samples_;
  std::size_t restart_ = 0;       // index of the first sample that bounds moves
  std::vector<double> restarts_;  // when it restarted, oldest first
};

// Whether going from `a` to `b` fits `limits`.
bool WithinLimits(const MotionTrack::Sample& a, const MotionTrack::Sample& b, const MoveLimits& limits);

}  // namespace Morvet
