// Values of the engine that the parameter side, the processing call and the editor all read:
// the pattern-change snap modes and the slots of the meters.
#pragma once

#include "plugin/parameter_values.h"

// When a requested pattern starts, by PtnChangeSnap.
enum class SnapMode : int {
  kOff = 0,      // at once, from the new pattern's start
  kPattern = 1,  // where the playing pattern ends
  kQuarter = 2,  // at the next quarter note (at once in a quarter's first half)
  kOctave = 3,   // at the next eighth note (at once in an eighth's first half)
  kNone = -1,    // a value outside the four: nothing is decided, nothing shown
};

// The snap mode of a PtnChangeSnap value: k = trunc(v * 3 + 0.5), kNone for any k but 0..3.
inline SnapMode snapModeOf(float v) {
  const int k = params::truncated(v * 3.0f + 0.5f, -1);
  return k >= 0 && k <= 3 ? static_cast<SnapMode>(k) : SnapMode::kNone;
}

// The six meters that fetchMeters hands over; only the input and output peaks are kept, the
// other slots stay 0.
constexpr int kMeterCount = 6;
enum MeterSlot : int {
  kInputPeakMeter = 0,
  kOutputPeakMeter = 3,
};
