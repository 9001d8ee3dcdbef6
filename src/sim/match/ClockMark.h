#pragma once
// A moment of the match clock at which something happens once: it is passed
// by the first reading at or past the mark whose previous reading, on the
// same running clock, was before it. Readings of a clock that has not started
// (start time 0) never pass it, nor does the first reading of a clock (a
// client arriving late, a clock started again).
namespace Morvet {

class ClockMark {
 public:
  // `remaining`: the mark, in seconds left on the clock.
  explicit ClockMark(double remaining) : mark_(remaining) {}

  // Takes one reading (`clockStart`: the network time the clock started at, 0
  // before the start; `remaining`: seconds left then). True for the one
  // reading that passes the mark.
  bool Passed(double clockStart, double remaining) {
    const bool wasBefore = clockStart > 0 && clockStart == lastStart_ && lastRemaining_ > mark_;
    lastStart_ = clockStart;
    lastRemaining_ = remaining;
    if (passed_ || !wasBefore || remaining > mark_) return false;
    passed_ = true;
    return true;
  }
  bool passed() const { return passed_; }

 private:
  double mark_;
  double lastStart_ = 0, lastRemaining_ = 0;
  bool passed_ = false;
};

}  // namespace Morvet
