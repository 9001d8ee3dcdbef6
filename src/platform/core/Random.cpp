/*
 * Expands one 64-bit seed into four state words and draws each number from them with integer
 * arithmetic. The ranges and Value all end in NextU64, so results depend on the seed and on the
 * order of calls.
 */
#include "platform/core/Random.h"

namespace platform {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  // Each call advances the local seed and distinct inputs give distinct words, so even seed 0
  // can't produce the all-zero state, which NextU64 would never leave.
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
std::uint64_t Random::NextU64() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::RangeExclusive(int min, int max) {
  if (max <= min) return min;
  // Widened first, because max - min can overflow int, as from -2000000000 to 2000000000.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection sampling keeps the result unbiased.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = NextU64();
  while (r >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

int Random::RangeInclusive(int min, int max) {
  if (max <= min) return min;
  // The added 1 makes max reachable: 1 to 6 gives span 6, and r % 6 is 0 to 5.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = NextU64();
  while (r >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 both reachable.
  return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  if (max < min) {
    float t = min;
    min = max;
    max = t;
  }
  return min + (max - min) * Value();
}

}  // namespace platform
