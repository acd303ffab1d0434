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
  // is set and put back exactly as it was. Whether it is on is first seen from a product below
  // the smallest normal number, which is flushed to zero exactly when it is: that takes a
  // multiplication, where reading the register takes the processor longer than a whole short
  // block of audio work.
  ScopedFlushToZero() {
    if (flushesToZero()) return;
    saved = _mm_getcsr();
    changed = !(saved & kFlushToZeroBit);
    if (changed) _mm_setcsr(saved | kFlushToZeroBit);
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
    __m128 tiny = _mm_set_ss(1e-30f);
#if defined(__GNUC__)
    __asm__("" : "+x"(tiny));  // the product must be taken at run time, in the current mode
#else
    volatile float opaque = 1e-30f;
    tiny = _mm_set_ss(opaque);
#endif
    return _mm_cvtss_f32(_mm_mul_ss(tiny, _mm_set_ss(1e-10f))) == 0.0f;
  }

 private:
  unsigned saved = 0;
  bool changed = false;
};

#else

// Processors without an SSE control register: nothing to set.
class ScopedFlushToZero {
 public:
  ScopedFlushToZero() = default;
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;
  static bool active() { return false; }
};

#endif
