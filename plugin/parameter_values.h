// How the stored parameter values turn into engine values and indices. Shared by the parameter
// and program code so that both read a value the same way.
#pragma once

#include "plugin/program_record.h"

namespace params {

// The value the engine works with: values outside 0..1 are pinned to the range and a NaN
// becomes 0, so that no value a host or a stored bank hands over can reach the audio as a NaN
// or an unbounded gain.
__attribute__((always_inline)) inline float sanitized(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // also catches NaN
  return v > 1.0f ? 1.0f : v;
}

// trunc(x) toward zero, for any float: NaN and values beyond the int range give the fallback.
inline int truncated(float x, int fallback) {
  if (!(x > -1e9f && x < 1e9f)) return fallback;
  return static_cast<int>(x);
}

// Pattern 0..15 of a Pattern value: trunc(v*15+0.5), pinned to the sixteen patterns.
inline int patternIndex(float v) {
  int k = truncated(v * 15.0f + 0.5f, 0);
  return k < 0 ? 0 : (k > kNumPatterns - 1 ? kNumPatterns - 1 : k);
}

// The swing unit in ticks: 72 (eighths) from 0.5 up, else 144 (quarters).
inline int swingUnitTicksOf(float v) { return v >= 0.5f ? kTicksPerQuarter / 2 : kTicksPerQuarter; }

inline float swingAmountOf(float v) { return sanitized(v) * 0.8f + 0.1f; }

}  // namespace params
