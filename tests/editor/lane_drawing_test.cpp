// Drawing into a lane with the scripted mouse: freehand, blocks, decays and curves with Shift and
// Control, and the two writers the strokes use.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/lane_writers.h"
#include "tests/editor/lane_view_rig.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

// A lane with a value of its own at every column, so that any value read from the wrong column
// shows: 0.1 + (c mod 50) / 100, and the columns around the segments the cases use marked.
float markedLane(int c) {
  switch (c) {
    case 575: return 0.30f;
    case 0: return 0.60f;
    case 35: return 0.25f;
    case 72: return 0.90f;
    case 144: return 0.70f;
    default: return 0.1f + static_cast<float>(c % 50) / 100.f;
  }
}

// Presses at press and moves straight to each point, then releases, holding keys throughout.
void stroke(LaneViewRig& rig, CPoint press, std::initializer_list<CPoint> moves, long keys = 0) {
  CScriptedInput& in = rig.frame.input;
  in.clear();
  in.add(kLButton | keys, press);
  for (const CPoint& p : moves) in.add(kLButton | keys, p);
  in.add(keys, moves.size() ? *(moves.end() - 1) : press);
  rig.frame.play();
}

// The ramp the linear writer lays over n columns from a towards b.
float ramp(float a, float b, int i, int n) {
  return a + (static_cast<float>(i) * (b - a)) / static_cast<float>(n);
}
// The glide of the exponential writer over n columns from a towards b.
float glide(float a, float b, int i, int n) {
  a = a < 0.0049f ? 0.0049f : a;
  b = b < 0.0049f ? 0.0049f : b;
  return static_cast<float>(a * std::pow(static_cast<double>(b) / a, static_cast<double>(i) / n));
}

// A press that does not move changes nothing, in every mode and with every key.
TEST(LaneDrawing, ClickWithoutMovingChangesNothing) {
  for (int mode = 0; mode <= 4; ++mode)
    for (long keys : {0L, long(kShift), long(kControl), long(kShift | kControl)}) {
      LaneViewRig rig;
      rig.setValues(markedLane);
      rig.view->setDrawMode(mode);
      const std::vector<float> before = rig.lane();
      stroke(rig, CPoint(rig.x(40), rig.y(30)), {}, keys);
      stroke(rig, CPoint(rig.x(40), rig.y(30)), {CPoint(rig.x(40), rig.y(30))}, keys);
      EXPECT_EQ(rig.lane(), before) << "mode " << mode << " keys " << keys;
    }
}

// Freehand: from the lane's value at the press column (not the mouse level) to the pointer.
TEST(LaneDrawing, FreehandRampsFromTheValueAtThePress) {
  LaneViewRig rig;
  rig.pattern().lanes[0][100] = 0.2f;
  stroke(rig, CPoint(rig.x(100), rig.y(90)), {CPoint(rig.x(103), rig.levelRow(0.8f))});
  const float expected[] = {0.2f, 0.35f, 0.5f, 0.65f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig.value(100 + i), expected[i]) << i;
  EXPECT_EQ(rig.value(104), 0.f);
  EXPECT_EQ(rig.value(99), 0.f);

  // Backwards, then straight down within one column: that column ends at the pointer's level.
  stroke(rig, CPoint(rig.x(200), rig.y(0)),
         {CPoint(rig.x(196), rig.levelRow(0.4f)), CPoint(rig.x(196), rig.levelRow(0.1f))});
  EXPECT_FLOAT_EQ(rig.value(196), 0.1f);
  EXPECT_FLOAT_EQ(rig.value(200), ramp(0.4f, 0.f, 4, 5));  // short of the press value, 0
  EXPECT_FLOAT_EQ(rig.value(197), ramp(0.4f, 0.f, 1, 5));

  // Levels outside the view are pinned to 0 and 1; columns outside it to the lane's ends.
  stroke(rig, CPoint(rig.x(570), rig.y(50)),
         {CPoint(rig.x(580), rig.y(-30)), CPoint(rig.x(590), rig.y(150))});
  EXPECT_FLOAT_EQ(rig.value(575), 0.f);
  EXPECT_FLOAT_EQ(rig.value(572), ramp(0.f, 1.f, 2, 6));
}

struct SegmentCase {
  const char* name;
  int mode;
  int segmentLength;
  long keys;
  int moveColumn;  // where the pointer goes (the press is one column before it)
  float level;     // the pointer's level there
  int start, count;  // the columns written
  float a, b;        // the writer's start and end values
  int writerLength;  // the n over which the writer runs towards b
};

// Blocks and decays: the cell under the pointer, over segment length + 1 cells, with the values
// before and after the segment taken from the lane as it was at the press.
TEST(LaneDrawing, BlocksAndDecays) {
  const float v = 0.8f;
  const SegmentCase cases[] = {
      {"block", 1, 0, 0, 41, v, 36, 36, v, v, 36},
      {"block shift: towards the value after", 1, 0, kShift, 41, v, 36, 36, v, 0.90f, 36},
      {"block control: from the value before", 1, 0, kControl, 41, v, 36, 36, 0.25f, v, 36},
      {"block both", 1, 0, kShift | kControl, 41, v, 36, 36, 0.25f, 0.90f, 36},
      {"block at the last cell, shift: column 0", 1, 0, kShift, 560, v, 540, 36, v, 0.60f, 36},
      {"block at the first cell, control: column 575", 1, 0, kControl, 10, v, 0, 36, 0.30f, v, 36},
      {"block of three cells", 1, 2, kShift, 41, v, 36, 108, v, 0.70f, 108},
      {"block squeezed at the end", 1, 2, kShift, 560, v, 540, 36, v, markedLane(72), 36},
      {"decay towards 0", 2, 0, 0, 41, v, 36, 36, v, 0.f, 36},
      {"decay from level 0: flat", 2, 0, 0, 41, 0.f, 36, 36, 0.f, 0.f, 36},
      {"decay shift", 2, 0, kShift, 41, v, 36, 36, v, 0.90f, 36},
      {"decay control at the first cell", 2, 0, kControl, 10, v, 0, 36, 0.30f, 0.f, 36},
      {"decay squeezed: reaches b at 576", 2, 2, 0, 560, v, 540, 36, v, 0.f, 36},
  };
  for (const SegmentCase& k : cases) {
    SCOPED_TRACE(k.name);
    LaneViewRig rig;
    rig.setValues(markedLane);
    rig.view->setDrawMode(k.mode);
    rig.view->setSegmentLength(k.segmentLength);
    stroke(rig, CPoint(rig.x(k.moveColumn - 1), rig.y(70)),
           {CPoint(rig.x(k.moveColumn), rig.levelRow(k.level))}, k.keys);
    for (int c = 0; c < 576; ++c) {
      const int i = c - k.start;
      if (i < 0 || i >= k.count) {
        ASSERT_EQ(rig.value(c), markedLane(c)) << "column " << c;
        continue;
      }
      const float expected = k.mode == 1 ? ramp(k.a, k.b, i, k.writerLength)
                                         : glide(k.a, k.b, i, k.writerLength);
      ASSERT_NEAR(rig.value(c), expected, 1e-6f) << "column " << c;
    }
  }
}

// Every move of a block or decay stamps the cell under the pointer; earlier blocks stay.
TEST(LaneDrawing, SweepLeavesATrailOfBlocks) {
  LaneViewRig rig;
  rig.view->setDrawMode(1);
  rig.frame.drag(CPoint(rig.x(5), rig.levelRow(0.5f)), CPoint(rig.x(150), rig.levelRow(0.5f)));
  for (int c = 0; c < 576; ++c) EXPECT_EQ(rig.value(c), c < 180 ? 0.5f : 0.f) << c;
}

// Curves: from the start of the press cell to the end of the cell under the pointer, redrawn
// from the lane at the press on every move, so that only the last curve remains.
TEST(LaneDrawing, CurvesRestoreTheLaneOnEveryMove) {
  const float a0 = 1.f - 30.f / 101.f;  // the press level: row 30 of a view 101 high
  const struct {
    const char* name;
    long keys;
    float a, b;
  } cases[] = {
      {"press level to pointer", 0, a0, 0.6f},
      {"shift: pointer level towards the value after", kShift, 0.6f, 0.70f},
      {"control: from the value before", kControl, 0.25f, 0.6f},
      {"both: before to after", kShift | kControl, 0.25f, 0.70f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    LaneViewRig rig;
    rig.setValues(markedLane);
    rig.view->setDrawMode(3);
    // Out to column 300, then back to cell 3 (108..143): the segment is 36..143.
    stroke(rig, CPoint(rig.x(40), rig.y(30)),
           {CPoint(rig.x(300), rig.levelRow(0.2f)), CPoint(rig.x(110), rig.levelRow(0.6f))},
           k.keys);
    for (int c = 0; c < 576; ++c) {
      if (c < 36 || c >= 144) {
        ASSERT_EQ(rig.value(c), markedLane(c)) << "column " << c;
        continue;
      }
      ASSERT_NEAR(rig.value(c), glide(k.a, k.b, c - 36, 108), 1e-6f) << "column " << c;
    }
  }
  // A pointer before the press cell: the segment is empty and the lane is as it was.
  LaneViewRig rig;
  rig.setValues(markedLane);
  rig.view->setDrawMode(3);
  const std::vector<float> before = rig.lane();
  stroke(rig, CPoint(rig.x(200), rig.y(30)),
         {CPoint(rig.x(400), rig.y(10)), CPoint(rig.x(100), rig.y(60))});
  EXPECT_EQ(rig.lane(), before);
}

// A stroke repaints the picture and puts it on screen at once, and only the pressed lane and
// pattern change; a view without a lane takes no strokes.
TEST(LaneDrawing, StrokeIsShownAtOnceAndStaysOnItsLane) {
  LaneViewRig rig(1);
  rig.view->setDrawMode(1);
  stroke(rig, CPoint(rig.x(40), rig.y(50)), {CPoint(rig.x(41), rig.y(0))});
  EXPECT_TRUE(rig.pixel(50, 0).sameRgb(CDrawingControl::kCurveColor));  // without an idle
  EXPECT_EQ(rig.pattern().lanes[1][50], 1.f);
  for (int lane : {0, 2})
    for (int c = 0; c < 576; ++c) ASSERT_EQ(rig.pattern().lanes[lane][c], 0.f);
  for (int p = 1; p < kNumPatterns; ++p)
    for (int c = 0; c < 576; ++c) ASSERT_EQ(rig.patterns[p].lanes[1][c], 0.f);

  rig.view->setLane(-1);
  stroke(rig, CPoint(rig.x(100), rig.y(50)), {CPoint(rig.x(101), rig.y(0))});
  EXPECT_EQ(rig.pattern().lanes[1][100], 0.f);
}

// The writers on their own: the order of the ends, the caps and the edges of the lane.
TEST(LaneWriters, LinearAndExponential) {
  PatternRecord p{};
  auto lane = [&p](int c) { return p.lanes[0][c]; };

  editor::writeLinear(p, 0, 10, 0.f, 6, 1.f, false);  // lower column first: 1 at 6 towards 0
  for (int c = 6; c < 10; ++c) EXPECT_FLOAT_EQ(lane(c), ramp(1.f, 0.f, c - 6, 4)) << c;
  EXPECT_EQ(lane(10), 0.f);
  editor::writeLinear(p, 0, 570, 0.5f, 600, 1.f, true);  // end capped at 576, n = 6
  EXPECT_FLOAT_EQ(lane(575), ramp(0.5f, 1.f, 5, 6));
  editor::writeLinear(p, 0, 20, 0.7f, 20, 0.3f, false);  // n = 0: nothing
  EXPECT_EQ(lane(20), 0.f);
  editor::writeLinear(p, 0, 700, 0.7f, 800, 0.3f, true);  // start capped at 575: one column
  EXPECT_FLOAT_EQ(lane(575), 0.7f);
  editor::writeLinear(p, 0, -5, 1.f, 5, 0.f, false);  // columns before the lane are skipped
  EXPECT_FLOAT_EQ(lane(0), ramp(1.f, 0.f, 5, 10));

  editor::writeExponential(p, 0, 100, 1.f, 104, 0.0625f);  // halves every column
  const float halves[] = {1.f, 0.5f, 0.25f, 0.125f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(lane(100 + i), halves[i]);
  EXPECT_EQ(lane(104), 0.f);
  editor::writeExponential(p, 0, 200, 0.f, 203, 0.f);  // both raised to 0.0049
  for (int c = 200; c < 203; ++c) EXPECT_FLOAT_EQ(lane(c), 0.0049f);
  editor::writeExponential(p, 0, 300, 0.5f, 300, 1.f);  // empty
  EXPECT_EQ(lane(300), 0.f);
}

}  // namespace
