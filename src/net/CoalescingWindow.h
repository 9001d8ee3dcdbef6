#pragma once
// How long relayed stream records may wait for a receiver's next datagram.
// The service's cost is the number of datagrams it sends, not their size, so
// a busy core holds a receiver's records a little to send them together. The
// wait follows the loop's busy fraction: nothing while the core has time to
// spare, growing smoothly with load up to a bound the players cannot feel.
#include <array>
#include <cstdint>

namespace net {

struct CoalescingBounds {
  double maxWindow = 0.010;  // seconds: the longest a record waits, at full load
  double lightLoad = 0.5;    // busy fraction up to which records go at once
  double fullLoad = 0.9;     // busy fraction from which the window is at its bound
};

// The window for a busy fraction: 0 up to the light load, the bound from the
// full load on, and a smooth step between them.
double CoalescingWindowFor(double load, const CoalescingBounds& bounds);

// The smoothed busy fraction of a loop: the share of its time spent working,
// not waiting for input. Samples are summed over short periods; each period's
// fraction moves the load part of the way towards it, so one long step or a
// burst moves it a little, a sustained load all the way.
class LoadMeter {
 public:
  // `busy` of the `elapsed` seconds since the last sample were spent working.
  void Add(double busy, double elapsed);
  double Load() const { return load_; }

  static constexpr double kPeriod = 0.05;    // seconds summed into one fraction
  static constexpr double kTimeScale = 0.5;  // seconds for the load to move most of the way

 private:
  double busy_ = 0, elapsed_ = 0, load_ = 0;
};

// How long the loop takes to come round again: the time between the ends of
// its steps, taken up at once when a step is longer and let down slowly when
// they grow shorter. A receiver's records leave in the last step that comes
// before their window ends, so no record waits past the window for a step
// that runs long.
class StepPeriod {
 public:
  void Add(double seconds);
  double Seconds() const { return seconds_; }

  static constexpr double kRise = 0.5;   // share of a longer step's excess taken at once
  static constexpr double kFall = 0.05;  // share of a shorter step's shortfall taken

 private:
  double seconds_ = 0;
};

// Waits of records from arrival to sending, counted in quarter milliseconds
// (the last bucket holds every longer wait). Counts only grow: the figures of
// an interval come from the difference of two copies.
struct WaitHistogram {
  static constexpr double kBucketSeconds = 0.00025;
  static constexpr std::size_t kBuckets = 200;  // up to 50 ms
  std::array<std::uint64_t, kBuckets> counts{};

  void Add(double seconds);
  std::uint64_t Total() const;
  // The wait (seconds, the upper edge of its bucket) that the share `q` of
  // the counted waits do not exceed; 0 when none were counted.
  double Quantile(double q) const;
  WaitHistogram Since(const WaitHistogram& earlier) const;
};

}  // namespace net
