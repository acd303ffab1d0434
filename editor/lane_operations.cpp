#include "editor/lane_operations.h"

#include <cmath>

#include "editor/lane_grid.h"
#include "editor/lane_values.h"

namespace editor {

namespace {

constexpr int kGate = 0;

struct Lane {
  PatternRecord& pattern;
  float operator[](int c) const { return laneValue(pattern, kGate, c); }
  void set(int c, float v) { setLaneValue(pattern, kGate, c, v); }
};

// a mod n for any a, n > 0.
int wrap(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}

// A coin: draws r; when (r & 31) > 10 a second draw decides the value (true, drawn set),
// otherwise the fallback applies and nothing more is drawn (false).
bool coin(PseudoRandom& random, int& drawn) {
  if ((random.next() & 31) > 10) {
    drawn = random.next();
    return true;
  }
  return false;
}

// The level and the span (in cells) of one block of the random steps and decays.
void drawStepBlock(PseudoRandom& random, int& level, int& span) {
  int r = 0;
  level = coin(random, r) ? (r % 4) * 70 + 45 : 0;
  span = coin(random, r) ? r % 3 + 1 : 1;
}

void invert(Lane lane, int n) {
  for (int c = 0; c < n; ++c) lane.set(c, 1.f - lane[c]);
}

void decayingHold(Lane lane, int n) {
  float held = 0.f;
  for (int c = 0; c < n; ++c) {
    held = held * 0.9f;
    const float v = lane[c];
    if (v > held) held = v;
    lane.set(c, held);
  }
}

// Each column becomes the mean of itself and two neighbours on either side, the pattern wrapping
// onto itself.
void smooth(Lane lane, int n) {
  if (n <= 0) return;
  float t[kLaneTicks];
  for (int c = 0; c < n; ++c) t[c] = lane[c];
  for (int c = 0; c < n; ++c)
    lane.set(c, (t[wrap(c - 2, n)] + t[wrap(c - 1, n)] + t[wrap(c + 1, n)] + t[wrap(c + 2, n)] +
                 t[c]) * 0.2f);
}

// Moves the pattern by columns (earlier for a positive count), wrapping within its length.
void rotate(Lane lane, int n, int columns) {
  if (n <= 0) return;
  float t[kLaneTicks];
  for (int c = 0; c < n; ++c) t[c] = lane[c];
  for (int c = 0; c < n; ++c) lane.set(c, t[wrap(c + columns, n)]);
}

void reverse(Lane lane, int n) {
  for (int c = 0; c < n / 2; ++c) {
    const float v = lane[c];
    lane.set(c, lane[n - 1 - c]);
    lane.set(n - 1 - c, v);
  }
}

// The cells, taken in random order, laid down one after the other from column 0.
void shuffle(Lane lane, const OperationGrid& g, PseudoRandom& random) {
  const int cells = g.cells < kMaxShuffledCells ? g.cells : kMaxShuffledCells;
  const int w = g.cellWidth;
  float t[kLaneTicks];
  for (int c = 0; c < kLaneTicks; ++c) t[c] = lane[c];
  bool used[kMaxShuffledCells] = {};
  int to = 0;
  for (int k = 0; k < cells; ++k) {
    int i = random.next() % cells;
    while (used[i]) i = (i + 1) % cells;
    used[i] = true;
    for (int j = 0; j < w; ++j) lane.set(to++, t[i * w + j]);
  }
}

// Blocks of whole cells at one of five levels.
void randomSteps(Lane lane, const OperationGrid& g, PseudoRandom& random) {
  for (int u = 0; u < g.cells;) {
    int level, span;
    drawStepBlock(random, level, span);
    float value = static_cast<float>(level) * 0.003921569f;
    if (value > 1.f) value = 1.f;
    for (int c = u * g.cellWidth, end = c + span * g.cellWidth; c < end && c < kLaneTicks; ++c)
      lane.set(c, value);
    u += span;
  }
}

// Blocks as the random steps, each falling to a hundredth of its level over its length.
void randomDecays(Lane lane, const OperationGrid& g, PseudoRandom& random) {
  for (int u = 0; u < g.cells;) {
    int level, span;
    drawStepBlock(random, level, span);
    const int columns = span * g.cellWidth;
    if (columns > 0) {
      double value = level * 0.00390625;
      const double ratio = std::pow(0.01, 1.0 / columns);
      for (int c = u * g.cellWidth, end = c + columns; c < end && c < kLaneTicks; ++c) {
        lane.set(c, static_cast<float>(value));
        value *= ratio;
      }
    }
    u += span;
  }
}

// Blocks that each start at a fresh level and glide back towards where the previous one ended;
// a block of no cells only moves that level.
void randomGlides(Lane lane, const OperationGrid& g, PseudoRandom& random) {
  int r = 0;
  int previous = coin(random, r) ? r % 192 + 64 : 0;
  for (int b = 0; b < g.cells;) {
    int level = coin(random, r) ? r % 192 + 64 : 0;
    const int span = coin(random, r) ? r % 3 : 1;
    const int rate = random.next() % 9 + 25;
    for (int c = b * g.cellWidth, end = c + span * g.cellWidth; c < end && c < kLaneTicks; ++c) {
      lane.set(c, static_cast<float>(level) * 0.00390625f);
      level = (level - previous) * rate / 35 + previous;
    }
    b += span;
    previous = level;
  }
}

// Scales the lane so that its largest value becomes 1. A lane without a value above 0 has
// nothing to scale by and stays as it is.
void normalise(Lane lane) {
  float largest = 0.f;
  for (int c = 0; c < kLaneTicks; ++c)
    if (lane[c] > largest) largest = lane[c];
  if (!(largest > 0.f) || !std::isfinite(largest)) return;
  const double factor = 1.0 / largest;
  for (int c = 0; c < kLaneTicks; ++c) lane.set(c, static_cast<float>(lane[c] * factor));
}

}  // namespace

OperationGrid operationGrid(const PatternRecord& pattern) {
  OperationGrid g;
  g.stepTicks = kLaneTicks / stepsPerLane(pattern);
  g.steps = patternSteps(pattern);
  g.length = g.stepTicks * g.steps < kLaneTicks ? g.stepTicks * g.steps : kLaneTicks;
  g.subdivisions = gridSubdivisions(pattern);
  g.cells = (g.subdivisions + 1) * g.steps;
  g.cellWidth = g.length / g.cells;
  return g;
}

bool applyLaneOperation(int number, PatternRecord& pattern, LaneClipboard& clipboard,
                        PseudoRandom& random) {
  Lane lane{pattern};
  const OperationGrid g = operationGrid(pattern);
  const int n = g.length;
  switch (number) {
    case kCopyLane:
      copyLane(pattern, kGate, clipboard.values);
      clipboard.valid = true;
      return false;
    case kPasteLane:
      if (!clipboard.valid) return false;
      storeLane(pattern, kGate, clipboard.values);
      return true;
    case kInvertLane: invert(lane, n); return true;
    case kDecayingHold: decayingHold(lane, n); return n > 0;
    case kSmoothLane: smooth(lane, n); return true;
    case kRotateEarlier: rotate(lane, n, g.stepTicks / (g.subdivisions + 1)); return true;
    case kRotateLater: rotate(lane, n, -(g.stepTicks / (g.subdivisions + 1))); return true;
    case kReverseLane: reverse(lane, n); return true;
    case kShuffleCells: shuffle(lane, g, random); return true;
    case kRandomSteps: randomSteps(lane, g, random); return true;
    case kRandomDecays: randomDecays(lane, g, random); return true;
    case kRandomGlides: randomGlides(lane, g, random); return true;
    case kNormaliseLane: normalise(lane); return true;
    default: return false;
  }
}

}  // namespace editor
