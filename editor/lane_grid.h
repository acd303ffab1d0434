// The step grid that the lane view draws and the lane operations count in.
//
// A pattern's lane is divided into (subdivisions + 1) cells per step across the whole 576 columns,
// 8 steps of 72 columns for stepKind 0, 12 of 48 for stepKind 1, whatever the pattern's length.
// Each cell starts with a line whose kind says whether it falls on a beat, a step or only a
// subdivision.
#pragma once

#include "editor/lane_values.h"
#include "plugin/program_record.h"

namespace editor {

// The cell table holds at most this many cells and an end mark after the last.
constexpr int kMaxGridCells = 127;
constexpr int kCellTableSize = kMaxGridCells + 1;

enum LineKind { kBeatLine = 0, kStepLine = 1, kSubdivisionLine = 2 };

struct LaneCell {
  int start;  // first column
  int width;  // columns
  int kind;   // LineKind of the line at start
};

// Steps across the whole lane: 12 for stepKind 1 (triplets), 8 for every other stepKind.
inline int stepsPerLane(const PatternRecord& pattern) {
  return headerByte(pattern.stepKind) == 1 ? 12 : 8;
}

// The subdivisions the grid is drawn with. A value whose cells would not fit the table counts as
// the largest that does: 14 for eighth-note steps (120 cells), 9 for triplets (120 cells).
inline int gridSubdivisions(const PatternRecord& pattern) {
  const int largest = kMaxGridCells / stepsPerLane(pattern) - 1;
  const int subdivisions = headerByte(pattern.subdivisions);
  return subdivisions < largest ? subdivisions : largest;
}

// The number of steps a pattern plays: stepCount, with a count of 0 taken as one step as the
// engine does.
inline int patternSteps(const PatternRecord& pattern) {
  const int steps = headerByte(pattern.stepCount);
  return steps == 0 ? 1 : steps;
}

// The columns the pattern's steps cover: steps x 576 / steps per lane (above 576 for more than
// eight eighth-note steps).
inline int activeWidth(const PatternRecord& pattern) {
  return patternSteps(pattern) * kLaneTicks / stepsPerLane(pattern);
}

// Fills cells (kCellTableSize entries) with the pattern's grid followed by the end mark (start
// 576); returns the number of cells.
int buildLaneCells(const PatternRecord& pattern, LaneCell* cells);

// The index of the last cell whose start is at most column (clamped to 0..575); cells ends with
// its end mark.
int laneCellAt(const LaneCell* cells, int column);

}  // namespace editor
