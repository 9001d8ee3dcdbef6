#pragma once
// Compact values for the game's state streams. A position is a pair of 16-bit
// steps of 1/256 unit (an error of at most 1/512 unit, a sixteenth of a
// pixel), or a pair of floats when it lies outside their range; a horizontal
// input is a signed byte of 1/127 steps (-1, 0 and 1 exactly), or a float
// outside [-1, 1]. `ChangeFilter` leaves a value out of a record while it has
// not changed: the receiver keeps the last one it read.
#include <array>
#include <cstdint>
#include <optional>

#include "net/StreamFrame.h"
#include "platform/core/Math.h"

namespace Morvet::record {

// A 2D value as it travels: quantised when it fits, exact otherwise.
struct Point {
  std::int16_t x = 0, y = 0;
  bool wide = false;
  float fx = 0, fy = 0;
  bool operator==(const Point&) const = default;
};
Point Quantise(platform::Vec2 v, float stepsPerUnit);
platform::Vec2 Value(const Point& p, float stepsPerUnit);
void Write(net::StreamWriter& out, const Point& p);
bool Read(net::StreamReader& in, bool wide, float stepsPerUnit, platform::Vec2& out);

struct Input {
  std::int8_t q = 0;
  bool wide = false;
  float f = 0;
  bool operator==(const Input&) const = default;
};
Input QuantiseInput(float v);
void Write(net::StreamWriter& out, const Input& in);
bool Read(net::StreamReader& in, bool wide, float& out);

inline constexpr float kPositionSteps = 256;  // per unit
inline constexpr float kVelocitySteps = 64;   // per unit per second

// Decides which of up to N values a record carries: a value goes when it
// differs from the last one sent, in the next kRepeats records after it
// changed (so one lost record does not leave a receiver behind), and in every
// kFullEvery-th record (so a receiver that missed more catches up, as does
// one that joined later).
template <std::size_t N>
class ChangeFilter {
 public:
  static constexpr int kRepeats = 2, kFullEvery = 8;
  // Starts the next record.
  void Begin() { full_ = count_++ % kFullEvery == 0; }
  // True when field `i`, whose value to send is `v`, goes in this record.
  template <class T>
  bool Carries(std::size_t i, const T& v, std::optional<T>& last) {
    if (!last || !(*last == v)) {
      last = v;
      repeats_[i] = kRepeats;
      return true;
    }
    if (repeats_[i] > 0) {
      --repeats_[i];
      return true;
    }
    return full_;
  }

 private:
  std::array<int, N> repeats_{};
  unsigned count_ = 0;
  bool full_ = true;
};

}  // namespace Morvet::record
