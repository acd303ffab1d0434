// The one-shot operations that rewrite lane 0 (the gate) of a pattern: copy and paste through
// the editor's clipboard, invert, a decaying hold, smoothing, rotation, reversal, shuffling of
// grid cells, three random pattern generators and normalisation.
#pragma once

#include "editor/pseudo_random.h"
#include "plugin/program_record.h"

namespace editor {

// Operation numbers, as the editor's operation selector gives them.
enum LaneOperation {
  kCopyLane = 0,
  kPasteLane = 1,
  kInvertLane = 2,
  kDecayingHold = 3,
  kSmoothLane = 4,
  kRotateEarlier = 5,
  kRotateLater = 6,  // the same rotation the other way: the pattern moves one cell later
  kReverseLane = 7,
  kShuffleCells = 8,
  kRandomSteps = 9,
  kRandomDecays = 10,
  kRandomGlides = 11,
  kNormaliseLane = 12,
};

// The editor's clipboard: one lane, shared by all patterns, empty until the first copy.
struct LaneClipboard {
  float values[kLaneTicks] = {};
  bool valid = false;
};

// The grid as the operations count it, within the pattern's length.
struct OperationGrid {
  int stepTicks;     // 72 or 48
  int length;        // n: the pattern's length in ticks
  int subdivisions;  // s: as the lane view's grid has it
  int steps;         // k
  int cells;         // (s + 1) x k
  int cellWidth;     // w = trunc(n / cells)
};
OperationGrid operationGrid(const PatternRecord& pattern);

// The shuffle moves at most this many cells (the first ones); the others keep their place.
constexpr int kMaxShuffledCells = 128;

// Runs operation number (numbers outside 0..12 do nothing) on lane 0 of pattern, drawing random
// numbers from random. True when the lane changed so that its view must be repainted.
bool applyLaneOperation(int number, PatternRecord& pattern, LaneClipboard& clipboard,
                        PseudoRandom& random);

}  // namespace editor
