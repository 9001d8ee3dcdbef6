#include "sim/match/MotionTrack.h"

#include <algorithm>
#include <cmath>

namespace Morvet {

bool WithinLimits(const MotionTrack::Sample& a, const MotionTrack::Sample& b, const MoveLimits& limits) {
  const double dt = std::max(0.0, b.at - a.at) + limits.jitter;
  const platform::Vec2 d = b.pos - a.pos;
  if (std::abs(d.x) > limits.run * dt + limits.slack) return false;
  // Upward no higher than one take-off carries it (a record comes at least
  // every stream interval while it moves).
  const double apex = limits.gravity > 0 ? limits.rise * limits.rise / (2 * limits.gravity) : 1e9;
  if (d.y > std::min(limits.rise * dt, apex + limits.rise * limits.jitter) + limits.slack) return false;
  return -d.y <= limits.fall * dt + limits.slack;
}

void MotionTrack::Add(double at, platform::Vec2 pos) {
  samples_.push_back({at, pos});
  while (samples_.size() > 1 && at - samples_.front().at > kKeep) {
    samples_.pop_front();
    if (restart_ > 0) --restart_;
  }
}

void MotionTrack::Restart(double at, platform::Vec2 pos) {
  Add(at, pos);
  restart_ = samples_.size() - 1;
  std::erase_if(restarts_, [&](double t) { return at - t > kKeep; });
  restarts_.push_back(at);
}

bool MotionTrack::RestartedWithin(double from, double to) const {
  return std::any_of(restarts_.begin(), restarts_.end(), [&](double t) { return t >= from && t <= to; });
}

bool MotionTrack::JumpedWithin(double from, double to) const {
  const MoveLimits limits;
  for (std::size_t i = 1; i < samples_.size(); ++i)
    if (samples_[i].at >= from && samples_[i].at <= to) {
      const platform::Vec2 d = samples_[i].pos - samples_[i - 1].pos;
      if (d.Length() > std::max({limits.run, limits.rise, limits.fall}) * (samples_[i].at - samples_[i - 1].at) + 1)
        return true;
    }
  return false;
}

std::optional<platform::Vec2> MotionTrack::At(double t) const {
  if (samples_.empty()) return std::nullopt;
  platform::Vec2 found = samples_.front().pos;
  for (const Sample& s : samples_) {
    if (s.at > t) break;
    found = s.pos;
  }
  return found;
}

std::vector<platform::Vec2> MotionTrack::Between(double from, double to) const {
  std::vector<platform::Vec2> out;
  const Sample* before = nullptr;
  for (const Sample& s : samples_) {
    if (s.at < from) before = &s;
    else if (s.at <= to) out.push_back(s.pos);
  }
  if (before) out.push_back(before->pos);
  else if (out.empty() && !samples_.empty()) out.push_back(samples_.front().pos);
  return out;
}

bool MotionTrack::Reachable(double at, platform::Vec2 to, const MoveLimits& limits) const {
  for (std::size_t i = restart_; i < samples_.size(); ++i)
    if ((at - samples_[i].at <= kBaseline || i + 1 == samples_.size()) &&
        !WithinLimits(samples_[i], Sample{at, to}, limits))
      return false;
  return true;
}

}  // namespace Morvet
