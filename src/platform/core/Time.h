#pragma once
// Time as the game sees it. A `Clock` gives real (unscaled, monotonic) seconds
// and the local wall-clock date; `SystemClock` reads the machine, `VirtualClock`
// is moved by hand (tests step frames on it deterministically).
// `Time` holds the per-frame values every component reads.
#include <cstdint>
#include <ctime>

namespace platform {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  // Seconds since the Unix epoch of this wall-clock moment (UTC based).
  std::int64_t unixSeconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic real seconds since an arbitrary start.
  virtual double RealSeconds() const = 0;
  // Local wall-clock date and time now.
  virtual LocalDateTime LocalNow() const = 0;
};

class SystemClock final : public Clock {
 public:
  SystemClock();
  double RealSeconds() const override;
  LocalDateTime LocalNow() const override;

 private:
  std::int64_t startNs_;
};

// A clock that only moves when told to. Its wall clock starts at `startUnix`
// (interpreted as local time == UTC) and advances with real seconds.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::int64_t startUnix = 1798761600 /* 2027-01-01 */) : startUnix_(startUnix) {}
  void Advance(double seconds) { now_ += seconds; }
  void SetWallClock(std::int64_t unixSeconds) { startUnix_ = unixSeconds - static_cast<std::int64_t>(now_); }
  double RealSeconds() const override { return now_; }
  LocalDateTime LocalNow() const override;

 private:
  double now_ = 0;
  std::int64_t startUnix_;
};

// Converts Unix seconds to a calendar date (UTC).
LocalDateTime DateFromUnix(std::int64_t unixSeconds);

// Per-frame time values of one client.
struct Time {
  float deltaTime = 0;               // scaled seconds of this frame (or the fixed step inside it)
  float unscaledDeltaTime = 0;       // real seconds of this frame
  float fixedDeltaTime = 0.02f;      // physics step: 50 Hz
  float timeScale = 1;               // game time speed; 0 pauses game time
  double time = 0;                   // scaled game seconds since start
  double unscaledTime = 0;           // real seconds since start
  double fixedTime = 0;              // game seconds at the current fixed step
  std::uint64_t frameCount = 0;      // frames run so far
  float maximumDeltaTime = 0.3333f;  // a longer frame is clipped (no spiral of death)
  bool inFixedStep = false;
};

}  // namespace platform
