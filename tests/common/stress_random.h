// What the thread stress tests share: a small fast generator (each thread owns one) and the
// length of a stress run, which TM1_STRESS_SECONDS sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tm1test {

struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Uniform in [0, 1) with every double's bits, or with a float's.
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  float unitFloat() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
  bool chance(int percent) { return below(100) < percent; }
  void fill(unsigned char* bytes, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      const uint64_t word = next();
      std::memcpy(bytes + i, &word, 8);
    }
    for (; i < size; ++i) bytes[i] = static_cast<unsigned char>(next());
  }
};

// Seconds of a stress run: TM1_STRESS_SECONDS when it is a positive number, else fallback.
inline double stressSeconds(double fallback) {
  const char* text = std::getenv("TM1_STRESS_SECONDS");
  const double value = text ? std::atof(text) : 0.0;
  return value > 0 ? value : fallback;
}

}  // namespace tm1test
