/*
 * Spreads one seed over four words of state and draws integers and floats from that single stream,
 * so the order of calls decides which numbers each caller gets.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::reseed(std::uint32_t seed) {
  std::uint64_t state = seed;
  for (auto& word : s_) word = static_cast<std::uint32_t>(splitmix(state) >> 32);
}

// xoshiro128**
std::uint32_t Random::next() {
  std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int lo, int hi) {
  // An empty range draws nothing and leaves the stream where it was.
  if (hi <= lo) return lo;
  // Widened first, since hi - lo can overflow an int. With lo 2 and hi 8, a draw of 0x80000000
  // gives 2 + 3 = 5.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<std::int64_t>((static_cast<std::uint64_t>(next()) * span) >> 32));
}

float Random::range(float a, float b) {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches b itself.
  float unit = static_cast<float>(next() >> 8) / 16777215.0f;
  return a + (b - a) * unit;
}

}  // namespace engine
