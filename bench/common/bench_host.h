// What the processing benches play as the host: a callback that answers the version and the time
// information (benchTime, which the bench moves on between calls), noise for the input, the
// calling thread's float modes, and an effect made without a default bank or skin messages.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "host/platform/message_box.h"
#include "plugin/vstxsynth.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace bench {

// The time information the callback hands out.
inline VstTimeInfo benchTime;

inline VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&benchTime);
  return 0;
}

// frames of white noise in -1..1, the same for the same seed.
inline std::vector<float> noise(int frames, unsigned seed) {
  std::vector<float> v(frames);
  for (float& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
  }
  return v;
}

// The calling thread's float modes for the span of a case: flush-to-zero and denormals-are-zero
// on, as audio hosts keep them, or both off.
enum class HostModes { kFlushToZero, kNoFlushToZero };
class HostFloatModes {
 public:
  explicit HostFloatModes(HostModes modes = HostModes::kFlushToZero) {
#if defined(__SSE__)
    saved = _mm_getcsr();
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    _mm_setcsr(modes == HostModes::kFlushToZero ? (saved | kFlushToZero | kDenormalsAreZero)
                                                : (saved & ~(kFlushToZero | kDenormalsAreZero)));
#endif
  }
  ~HostFloatModes() {
#if defined(__SSE__)
    _mm_setcsr(saved);
#endif
  }
  HostFloatModes(const HostFloatModes&) = delete;
  HostFloatModes& operator=(const HostFloatModes&) = delete;

 private:
  unsigned saved = 0;
};

// Effects made from here on read no default bank (the program's settings are the bench's own)
// and show no messages (there is no skin beside them).
inline void quiet() {
  setenv("XDG_DATA_DIRS", "/nonexistent-tm1-bench-data", 1);
  setMessageSink([](const char*, const char*) {});
}

// The effect as the benches run it, answered by hostCallback.
inline std::unique_ptr<VstXSynth> quietEffect() {
  quiet();
  return std::make_unique<VstXSynth>(hostCallback);
}

}  // namespace bench
