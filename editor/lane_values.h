// The one way the editor reads and writes the values of a pattern's lanes.
//
// The editor changes lane values in place on the GUI thread while the audio thread plays the same
// records. Each value is loaded and stored as one whole 32-bit value with a relaxed atomic
// access: it costs a plain move, and a reader on the other thread sees either the old or the new
// value of each tick. Keeping every access here lets the representation change in one place.
#pragma once

#include "plugin/program_record.h"

namespace editor {

inline float laneValue(const PatternRecord& pattern, int lane, int column) {
  float value;
  __atomic_load(&pattern.lanes[lane][column], &value, __ATOMIC_RELAXED);
  return value;
}

inline void setLaneValue(PatternRecord& pattern, int lane, int column, float value) {
  __atomic_store(&pattern.lanes[lane][column], &value, __ATOMIC_RELAXED);
}

// All 576 values of a lane into out, and back.
inline void copyLane(const PatternRecord& pattern, int lane, float* out) {
  for (int c = 0; c < kLaneTicks; ++c) out[c] = laneValue(pattern, lane, c);
}
inline void storeLane(PatternRecord& pattern, int lane, const float* values) {
  for (int c = 0; c < kLaneTicks; ++c) setLaneValue(pattern, lane, c, values[c]);
}

}  // namespace editor
