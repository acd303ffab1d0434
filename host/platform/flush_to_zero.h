// Flush-to-zero for the span of a scope: denormal results become zero while audio is processed,
// so that decaying envelopes and filters never fall onto the processor's slow path. The previous
// mode is put back however the scope is left.
#pragma once

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>

class ScopedFlushToZero {
 public:
  static constexpr unsigned kFlushToZeroBit = 0x8000;  // FTZ in the SSE control register

  // A mode that is already on (as most hosts keep it) is left untouched; otherwise the register
  // is set and put back exactly as it was.
  ScopedFlushToZero() { take(); }

  // The same, with a hint kept by the caller between scopes on one thread: whether the mode was
  // on last time. When it was, the mode is first seen from a product below the smallest normal
  // number, flushed to zero exactly when the mode is on: a multiplication, where reading the
  // register takes the processor longer than a short block of audio work. (With the mode off
  // that product is a slow denormal, so the hint turns the test off until the mode is seen on
  // again.)
  explicit ScopedFlushToZero(bool& wasOn) {
    if (wasOn && flushesToZero()) return;
    take();
    wasOn = !changed;
  }
  ~ScopedFlushToZero() {
    if (changed) _mm_setcsr(saved);
  }

  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

  // Whether flush-to-zero is on right now.
  static bool active() { return (_mm_getcsr() & kFlushToZeroBit) != 0; }

  // Whether results below the normal range become zero now: 1e-30 * 1e-10 is flushed to 0 with
  // flush-to-zero on and is a denormal 1e-40 without it (the operands are normal numbers, so
  // denormals-are-zero does not enter).
  static bool flushesToZero() {
    __m128 product = _mm_set_ss(1e-30f);
    const __m128 factor = _mm_set_ss(1e-10f);
#if defined(__GNUC__)
    // Taken at run time and in its place: the compiler neither computes the product itself nor
    // moves the multiplication across a change of the mode.
    __asm__ volatile("mulss %1, %0" : "+x"(product) : "x"(factor));
#else
    volatile float opaque = 1e-30f;
    product = _mm_mul_ss(_mm_set_ss(opaque), factor);
#endif
    return _mm_cvtss_f32(product) == 0.0f;
  }

 private:
  void take() {
    saved = _mm_getcsr();
    changed = !(saved & kFlushToZeroBit);
    if (changed) _mm_setcsr(saved | kFlushToZeroBit);
  }

  unsigned saved = 0;
  bool changed = false;
};

#else

// Processors without an SSE control register: nothing to set.
class ScopedFlushToZero {
 public:
  ScopedFlushToZero() = default;
  explicit ScopedFlushToZero(bool&) {}
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;
  static bool active() { return false; }
};

#endif
