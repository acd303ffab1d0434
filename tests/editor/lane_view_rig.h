// A lane view in a frame without a window, over sixteen pattern records of its own, with a
// scripted mouse and pixels read back from the frame.
#pragma once

#include <memory>
#include <vector>

#include "editor/cdrawingcontrol.h"
#include "editor/lane_values.h"
#include "tests/controls/controls_test_util.h"

namespace tm1test {

// Every pattern eight eighth-note steps with one subdivision (16 cells of 36 columns), closed.
inline void setDefaultPatterns(PatternRecord* patterns) {
  for (int p = 0; p < kNumPatterns; ++p) {
    patterns[p] = PatternRecord{};
    patterns[p].stepKind = 0;
    patterns[p].stepCount = 8;
    patterns[p].subdivisions = 1;
  }
}

struct LaneViewRig {
  // The view's place: 576 x 101 at (10, 20), so a drag level is 1 - (y - 20) / 100.
  static constexpr long kLeft = 10, kTop = 20, kHeight = 101;

  explicit LaneViewRig(int lane = 0)
      : patterns(kNumPatterns), frame(600, kTop + kHeight + 20) {
    setDefaultPatterns(patterns.data());
    view = new CDrawingControl(kLaneTicks, CRect(kLeft, kTop, kLeft + 576, kTop + kHeight), 4096,
                               patterns.data());
    view->setLane(lane);
    frame.add(view);
    frame.frame->idle();
  }

  PatternRecord& pattern() { return patterns[static_cast<size_t>(view->getPatternIndex())]; }
  float value(int column) { return pattern().lanes[view->getLane()][column]; }
  void setValues(float (*f)(int)) {
    for (int c = 0; c < kLaneTicks; ++c) pattern().lanes[view->getLane()][c] = f(c);
    view->repaint();
  }
  std::vector<float> lane() {
    const float* l = pattern().lanes[view->getLane()];
    return std::vector<float>(l, l + kLaneTicks);
  }

  // Frame coordinates of a column of the view and of a row counted from its top.
  static CCoord x(int column) { return kLeft + column; }
  static CCoord y(long row) { return kTop + row; }
  // The row at which a drag reads level v (v a multiple of 0.01).
  static CCoord levelRow(float v) { return y(static_cast<long>((1.f - v) * 100.f + 0.5f)); }

  CColor pixel(int column, long row) { return frame.pixel(x(column), y(row)); }
  // The idle an editor runs: the view's idle-drawing flag around the frame's redraw.
  void idle() {
    view->setIdleDrawing(true);
    frame.frame->idle();
    view->setIdleDrawing(false);
  }

  std::vector<PatternRecord> patterns;
  HeadlessFrame frame;
  CDrawingControl* view;
};

}  // namespace tm1test
