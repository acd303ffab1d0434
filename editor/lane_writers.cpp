/*
 * Fills a run of columns in one lane, either in equal steps or by a constant ratio.
 */
#include "editor/lane_writers.h"

#include <cmath>

#include "editor/lane_values.h"

namespace editor {

namespace {
// Without this floor, a = 0 would divide by zero and b = 0 would drop to 0 after one column.
constexpr float kLowestGlideLevel = 0.0049f;

bool inLane(int column) { return column >= 0 && column < kLaneTicks; }
}  // namespace

void writeLinear(PatternRecord& pattern, int lane, int x1, float value1, int x2, float value2,
                 bool includeEnd) {
  // Equal columns start from value2: a stroke that moves straight up or down within one column
  // leaves the level under the pointer there.
  int start = x2, end = x1;
  float vs = value2, ve = value1;
  if (x1 < x2) {
    start = x1;
    end = x2;
    vs = value1;
    ve = value2;
  }
  // From 0 at column 10 to 1 at column 13, n becomes 4 and the columns take 0, 0.25, 0.5, 0.75.
  if (includeEnd) ++end;
  if (start > kLaneTicks - 1) start = kLaneTicks - 1;
  // The end level stays, so a ramp running past the lane gets steeper instead of being cut off.
  if (end > kLaneTicks) end = kLaneTicks;
  const int n = end - start;
  if (n <= 0) return;
  const float rise = ve - vs;
  for (int i = 0; i < n; ++i)
    if (inLane(start + i))
      setLaneValue(pattern, lane, start + i,
                   vs + (static_cast<float>(i) * rise) / static_cast<float>(n));
}

void writeExponential(PatternRecord& pattern, int lane, int start, float a, int end, float b) {
  if (end > kLaneTicks) end = kLaneTicks;
  if (a < kLowestGlideLevel) a = kLowestGlideLevel;
  if (b < kLowestGlideLevel) b = kLowestGlideLevel;
  if (start >= end) return;
  const int n = end - start;
  const double ratio = std::pow(static_cast<double>(b) / static_cast<double>(a), 1.0 / n);
  double level = a;
  for (int i = 0; i < n; ++i) {
    if (inLane(start + i)) setLaneValue(pattern, lane, start + i, static_cast<float>(level));
    // Skipped columns count too, so a glide starting before column 0 enters the lane partway down
    // its course.
    level *= ratio;
  }
}

}  // namespace editor
