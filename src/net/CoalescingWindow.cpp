#include "net/CoalescingWindow.h"

#include <algorithm>
#include <cmath>

namespace net {

double CoalescingWindowFor(double load, const CoalescingBounds& b) {
  if (b.maxWindow <= 0 || load <= b.lightLoad) return 0;
  if (load >= b.fullLoad || b.fullLoad <= b.lightLoad) return b.maxWindow;
  const double x = (load - b.lightLoad) / (b.fullLoad - b.lightLoad);
  return b.maxWindow * x * x * (3 - 2 * x);
}

void LoadMeter::Add(double busy, double elapsed) {
  if (!(elapsed > 0)) return;  // a clock that stood still (or went back) says nothing
  busy_ += std::clamp(busy, 0.0, elapsed);
  elapsed_ += elapsed;
  if (elapsed_ < kPeriod) return;
  const double fraction = busy_ / elapsed_;
  load_ += (1 - std::exp(-elapsed_ / kTimeScale)) * (fraction - load_);
  busy_ = elapsed_ = 0;
}

void StepPeriod::Add(double seconds) {
  if (!(seconds >= 0)) return;
  seconds_ += (seconds > seconds_ ? kRise : kFall) * (seconds - seconds_);
}

void WaitHistogram::Add(double seconds) {
  const double bucket = std::max(0.0, seconds) / kBucketSeconds;
  ++counts[std::min<std::size_t>(kBuckets - 1, static_cast<std::size_t>(bucket))];
}

std::uint64_t WaitHistogram::Total() const {
  std::uint64_t n = 0;
  for (auto c : counts) n += c;
  return n;
}

double WaitHistogram::Quantile(double q) const {
  const std::uint64_t total = Total();
  if (total == 0) return 0;
  const auto want = static_cast<std::uint64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(total)));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    seen += counts[i];
    if (seen >= std::max<std::uint64_t>(want, 1)) return static_cast<double>(i + 1) * kBucketSeconds;
  }
  return kBuckets * kBucketSeconds;
}

WaitHistogram WaitHistogram::Since(const WaitHistogram& earlier) const {
  WaitHistogram d;
  for (std::size_t i = 0; i < kBuckets; ++i) d.counts[i] = counts[i] - earlier.counts[i];
  return d;
}

}  // namespace net
