// Flush-to-zero for the span of a scope: denormal results become zero while audio is processed,
// so that decaying envelopes and filters never fall onto the processor's slow path. The previous
// mode is put back however the scope is left.
#pragma once

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>

class ScopedFlushToZero {
 public:
  static constexpr unsigned kFlushToZeroBit = 0x8000;  // FTZ in the SSE control register

  // Writing the control register costs far more than reading it, so a mode that is already on
  // (as most hosts keep it) is left untouched, and otherwise the register is put back exactly as
  // it was.
  ScopedFlushToZero() : saved(_mm_getcsr()) {
    if (!(saved & kFlushToZeroBit)) _mm_setcsr(saved | kFlushToZeroBit);
  }
  ~ScopedFlushToZero() {
    if (!(saved & kFlushToZeroBit)) _mm_setcsr(saved);
  }

  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

  // Whether flush-to-zero is on right now.
  static bool active() { return (_mm_getcsr() & kFlushToZeroBit) != 0; }

 private:
  unsigned saved;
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
