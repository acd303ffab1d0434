// The one way the editor reads and writes the values of a pattern's lanes and header bytes.
//
// The editor changes lane values and header bytes in place on the GUI thread while the audio
// thread plays the same records (and writes nextLink itself when it takes a link request). Every
// access is the effect's shared-value access (plugin/shared_value.h): one whole 32-bit or 8-bit
// value with a relaxed atomic access, so that a reader on the other thread sees either the old
// or the new value of each tick or byte. Keeping every access here lets the representation change
// in one place.
#pragma once

#include "plugin/program_record.h"
#include "plugin/shared_value.h"

namespace editor {

inline float laneValue(const PatternRecord& pattern, int lane, int column) {
  return shared::load(pattern.lanes[lane][column]);
}

inline void setLaneValue(PatternRecord& pattern, int lane, int column, float value) {
  shared::store(pattern.lanes[lane][column], value);
}

// The header bytes of a pattern (stepKind, stepCount, subdivisions, nextLink).
inline uint8_t headerByte(const uint8_t& field) { return shared::load(field); }
inline void setHeaderByte(uint8_t& field, uint8_t value) { shared::store(field, value); }

// All 576 values of a lane into out, and back. The shared access is written out here rather
// than through laneValue: the fuzz build leaves these fixed-size loops unchecked
// (fuzz/common/sanitizer_ignore.txt), which a call to the checked laneValue per value undoes.
inline void copyLane(const PatternRecord& pattern, int lane, float* out) {
  for (int c = 0; c < kLaneTicks; ++c) out[c] = shared::load(pattern.lanes[lane][c]);
}
inline void storeLane(PatternRecord& pattern, int lane, const float* values) {
  for (int c = 0; c < kLaneTicks; ++c) shared::store(pattern.lanes[lane][c], values[c]);
}

}  // namespace editor
