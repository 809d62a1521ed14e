// The process-wide random generator. Its own arithmetic (no std:: distributions), so the same seed gives
// the same numbers on every platform.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) { reseed(seed); }
  void reseed(std::uint32_t seed);
  // An integer in [lo, hi); lo when the range is empty.
  int range(int lo, int hi);
  // A real in [a, b], both ends included.
  float range(float a, float b);
  std::uint32_t next();

 private:
  std::uint32_t s_[4];
};

}  // namespace engine
