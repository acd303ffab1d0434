/*
 * Turns a pattern's step settings into a table of cells, then looks up the cell holding a column.
 */
#include "editor/lane_grid.h"

namespace editor {

int buildLaneCells(const PatternRecord& pattern, LaneCell* cells) {
  const int steps = stepsPerLane(pattern);
  const int count = (gridSubdivisions(pattern) + 1) * steps;
  const int stepWidth = kLaneTicks / steps;
  for (int i = 0; i < count; ++i) {
    // Both edges round down by the same formula, so cells meet without gaps: 120 cells start at 0,
    // 4, 9, 14, 19, 24.
    const int start = kLaneTicks * i / count;
    const int next = kLaneTicks * (i + 1) / count;
    const int kind = start % kTicksPerQuarter == 0 ? kBeatLine
                     : start % stepWidth == 0      ? kStepLine
                                                   : kSubdivisionLine;
    cells[i] = LaneCell{start, next - start, kind};
  }
  cells[count] = LaneCell{kLaneTicks, 0, kBeatLine};
  return count;
}

int laneCellAt(const LaneCell* cells, int column) {
  if (column < 0) column = 0;
  // Staying below the end mark's 576 keeps the walk inside the table.
  if (column > kLaneTicks - 1) column = kLaneTicks - 1;
  int i = 0;
  while (cells[i + 1].start <= column) ++i;  // the end mark (576) stops it
  return i;
}

}  // namespace editor
