#pragma once
// A seedable random source; each client owns one, so a seeded run repeats.
// Bounds are part of each name: "inclusive" includes the upper bound,
// "exclusive" never returns it. The generator is implemented here (not through
// std::*_distribution) so a seed gives the same numbers on every platform.
#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint64_t NextU64();

  // Integer in [min, max). Returns min when max <= min.
  int RangeExclusive(int min, int max);
  // Integer in [min, max]. Returns min when max <= min.
  int RangeInclusive(int min, int max);
  // Float in [min, max] (both ends can occur). Swapped bounds are accepted.
  float Range(float min, float max);
  // Float in [0, 1].
  float Value();
  // True with probability p (p in [0, 1]).
  bool Chance(float p) { return Value() < p; }

 private:
  std::uint64_t s_[4];
};

}  // namespace platform
