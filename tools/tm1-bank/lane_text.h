// One lane of a pattern written as text, in one of two forms:
//
// - cells: one symbol per cell of the pattern's grid (the editor's grid: 8 eighth-note or 12
//   triplet steps across the bar, each of subdivisions + 1 cells), from the start of the bar:
//     .  closed (0)      X  open (1)      1 to 9  a level of tenths (0.1 to 0.9)
//     >  a decay from open to closed over the cell      <  a rise from closed to open
//   Spaces and '|' only group the cells for the eye. Cells not written are closed.
// - ticks: the values of the 576 ticks as runs, "LEVEL" or "LEVEL*COUNT", from the start of the
//   bar; ticks not written are closed. It holds any lane; the printer uses it where cells can not.
//
// Levels are numbers from 0 to 1; the ticks form also takes any stored value (stored_float.h:
// beyond 0..1, infinite or not a number), which is how the printer writes such values.
#pragma once

#include <string>

#include "plugin/program_record.h"

namespace banktext {

// The cells of the grid of a pattern with this step kind and subdivisions across the whole
// bar; 0 when the grid is finer than the 576 ticks (such a lane is written as ticks).
int laneCellCount(int stepKind, int subdivisions);

bool parseLaneCells(const std::string& text, int stepKind, int subdivisions, float* lane,
                    std::string& error);
bool parseLaneTicks(const std::string& text, float* lane, std::string& error);

struct LaneText {
  bool ticks = false;  // the ticks form, else cells
  std::string text;    // the part after '='
};
// The lane as the cells form when that gives every value exactly, else as ticks.
LaneText formatLane(const float* lane, const PatternRecord& pattern);

}  // namespace banktext
