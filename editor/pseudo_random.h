// The pseudo-random generator of the random lane operations: a linear congruential generator,
// seed = seed x 214013 + 2531011 (mod 2^32), each draw giving bits 16..30 of the new seed
// (0..32767). Written out here rather than taken from the C library, so that the same seed gives
// the same patterns on every platform.
#pragma once

#include <atomic>
#include <cstdint>

namespace editor {

class PseudoRandom {
 public:
  static constexpr int kMax = 32767;

  explicit PseudoRandom(uint32_t seed = 1) : seed(seed) {}

  // The next value, 0..32767. Draws from several threads each take a value of their own.
  int next() {
    uint32_t old = seed.load(std::memory_order_relaxed);
    uint32_t advanced;
    do {
      advanced = old * 214013u + 2531011u;
    } while (!seed.compare_exchange_weak(old, advanced, std::memory_order_relaxed));
    return static_cast<int>((advanced >> 16) & 32767u);
  }

 private:
  std::atomic<uint32_t> seed;
};

// The generator the editor uses: one for the whole process, seeded with 1 when the process starts
// and never again, so that every start of the host gives the same sequence of random patterns.
PseudoRandom& processRandom();

}  // namespace editor
