// The lane view's picture (grid, colours, curve), its play-position tail and the rule by which an
// idle redraw copies the picture or only moves the tail.
#include <gtest/gtest.h>

#include <set>

#include "tests/editor/lane_view_rig.h"

using namespace VSTGUI;
using namespace tm1test;
using editor::LaneCell;

namespace {

const CColor kActive = CDrawingControl::kActiveColor;
const CColor kInactive = CDrawingControl::kInactiveColor;
const CColor kBeat = CDrawingControl::kBeatLineColor;
const CColor kStep = CDrawingControl::kStepLineColor;
const CColor kSub = CDrawingControl::kSubdivisionLineColor;
const CColor kCurve = CDrawingControl::kCurveColor;
const CColor kTail = CDrawingControl::kTailColor;
const CColor kHead = CDrawingControl::kHeadColor;

std::set<int> everyFrom(int first, int step, int end = 576) {
  std::set<int> s;
  for (int x = first; x < end; x += step) s.insert(x);
  return s;
}
std::set<int> minus(std::set<int> a, const std::set<int>& b) {
  for (int x : b) a.erase(x);
  return a;
}

struct GridCase {
  int stepKind, stepCount, subdivisions;
  std::set<int> beats, steps, subs;  // the columns of the lines of each kind
  int activeWidth;
};

// A repaint with a closed lane: every column of a middle row shows its line or its area colour,
// and the curve runs along the bottom row.
TEST(LaneViewPicture, GridLinesAndAreas) {
  const std::set<int> beats = everyFrom(0, 144);
  const GridCase cases[] = {
      // 16 cells of 36: beats every 144, steps every 72, subdivisions between.
      {0, 8, 1, beats, minus(everyFrom(0, 72), beats), minus(everyFrom(0, 36), everyFrom(0, 72)),
       576},
      // 12 cells of 48: lines at 0, 144, 288, 432 on beats, the others on steps.
      {1, 12, 0, beats, minus(everyFrom(0, 48), beats), {}, 576},
      // Six eighths: black up to 432, dark from there.
      {0, 6, 1, beats, minus(everyFrom(0, 72), beats), minus(everyFrom(0, 36), everyFrom(0, 72)),
       432},
      // Five triplets of three cells of 16 columns each.
      {1, 5, 2, beats, minus(everyFrom(0, 48), beats), minus(everyFrom(0, 16), everyFrom(0, 48)),
       240},
      // Twelve eighths reach past the bar: all of it is active.
      {0, 12, 0, beats, minus(everyFrom(0, 72), beats), {}, 576},
  };
  for (const GridCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "stepKind " << k.stepKind << " stepCount " << k.stepCount
                                    << " subdivisions " << k.subdivisions);
    LaneViewRig rig;
    rig.pattern().stepKind = static_cast<uint8_t>(k.stepKind);
    rig.pattern().stepCount = static_cast<uint8_t>(k.stepCount);
    rig.pattern().subdivisions = static_cast<uint8_t>(k.subdivisions);
    rig.view->repaint();
    rig.frame.frame->idle();
    for (int c = 0; c < 576; ++c) {
      const CColor expected = k.beats.count(c)   ? kBeat
                              : k.steps.count(c) ? kStep
                              : k.subs.count(c)  ? kSub
                              : c < k.activeWidth ? kActive
                                                  : kInactive;
      ASSERT_TRUE(rig.pixel(c, 50).sameRgb(expected)) << "column " << c;
      ASSERT_TRUE(rig.pixel(c, 100).sameRgb(kCurve)) << "column " << c;
    }
    if (k.activeWidth < 576) {
      EXPECT_TRUE(rig.pixel(575, 0).sameRgb(kInactive));
    }
  }
}

// Subdivisions whose cells would not fit the table count as the largest that does: 120 cells.
TEST(LaneViewPicture, SubdivisionsBeyondTheTableAreClamped) {
  const struct {
    int stepKind, subdivisions, cells;
  } cases[] = {{0, 14, 120}, {0, 15, 120}, {0, 255, 120}, {1, 9, 120}, {1, 10, 120}, {1, 200, 120},
               {0, 13, 112}, {1, 8, 108}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "stepKind " << k.stepKind << " subdivisions "
                                    << k.subdivisions);
    LaneViewRig rig;
    rig.pattern().stepKind = static_cast<uint8_t>(k.stepKind);
    rig.pattern().subdivisions = static_cast<uint8_t>(k.subdivisions);
    rig.view->repaint();
    const LaneCell* cells = rig.view->getCells();
    for (int i = 0; i < k.cells; ++i) {
      ASSERT_EQ(cells[i].start, 576 * i / k.cells);
      ASSERT_EQ(cells[i].width, 576 * (i + 1) / k.cells - 576 * i / k.cells);
    }
    EXPECT_EQ(cells[k.cells].start, 576);  // the end mark
  }
}

// Values become rows trunc(m - v * m) clamped to the view; the curve joins them.
TEST(LaneViewPicture, CurveRowsAreClampedToTheView) {
  LaneViewRig rig;
  const struct {
    int column;
    float value;
    long row;
  } cases[] = {{100, 1.f, 0}, {200, 0.5f, 50}, {300, 0.255f, 74}, {400, 1.5f, 0}, {500, -0.5f, 100}};
  for (const auto& k : cases) rig.pattern().lanes[0][k.column] = k.value;
  rig.view->repaint();
  rig.frame.frame->idle();
  for (const auto& k : cases) {
    EXPECT_TRUE(rig.pixel(k.column, k.row).sameRgb(kCurve)) << "column " << k.column;
    if (k.row > 0) {
      EXPECT_FALSE(rig.pixel(k.column, k.row - 1).sameRgb(kCurve)) << k.column;
    }
  }
  // A step from 0 to 1 draws the vertical between the two rows.
  for (long row = 0; row <= 100; ++row) EXPECT_TRUE(rig.pixel(99, row).sameRgb(kCurve) ||
                                                    rig.pixel(100, row).sameRgb(kCurve));
}

// The lane view of another lane shows that lane; without a lane only the grid is drawn.
TEST(LaneViewPicture, ShowsItsOwnLaneOrNone) {
  LaneViewRig rig(2);
  rig.pattern().lanes[2][10] = 1.f;
  rig.pattern().lanes[0][20] = 1.f;
  rig.view->repaint();
  rig.frame.frame->idle();
  EXPECT_TRUE(rig.pixel(10, 0).sameRgb(kCurve));
  EXPECT_FALSE(rig.pixel(20, 0).sameRgb(kCurve));

  rig.view->setLane(-1);
  rig.frame.frame->idle();
  EXPECT_EQ(countNot(*rig.frame.frame->getBackBuffer(), CRect(LaneViewRig::x(0) + 1, LaneViewRig::y(100),
                                                             LaneViewRig::x(36), LaneViewRig::y(101)),
                     kActive),
            0);
}

// ---- the play-position tail

struct Pixels {
  std::set<int> red, white, green;
};

// What one draw of the view puts onto an empty context: the pixels of the rows at which the lane
// lies, by colour.
Pixels drawnOnto(LaneViewRig& rig, bool idle, long row) {
  const CColor blank = MakeCColor(1, 2, 3, 0);
  COffscreenContext ctx(rig.frame.frame, 600, 160, blank);
  rig.view->setIdleDrawing(idle);
  rig.view->draw(&ctx);
  rig.view->setIdleDrawing(false);
  Pixels p;
  for (int c = 0; c < 576; ++c) {
    const CColor px = ctx.getPoint(CPoint(LaneViewRig::x(c), LaneViewRig::y(row)));
    if (px.sameRgb(kTail)) p.red.insert(c);
    if (px.sameRgb(kHead)) p.white.insert(c);
    if (px.sameRgb(kCurve)) p.green.insert(c);
  }
  return p;
}

std::set<int> columns(int from, int to) {  // from..to inclusive, wrapped into the lane
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert((i + 576) % 576);
  return s;
}

// Idle draws of the tail alone: the columns each move paints and restores, and that nothing else
// is touched.
TEST(LaneViewTail, IdleMovesPaintAndRestoreColumns) {
  LaneViewRig rig;
  rig.setValues([](int) { return 0.5f; });  // the curve on row 50
  rig.idle();                                // the picture is on screen, tail at 0 not drawn yet
  const struct {
    int cursor;
    std::set<int> red;
    int head;
    std::set<int> restored;
  } moves[] = {
      // Near the lane's start the tail wraps to its end; the old tail (at 0) was under it.
      {3, columns(-7, 2), 3, columns(-10, -8)},
      // Apart from the old tail: all of it gives way.
      {20, columns(10, 19), 20, columns(-7, 3)},
      // Overlapping: only the part the new tail leaves behind is restored.
      {25, columns(15, 24), 25, columns(10, 14)},
      // Backwards (the pattern started again): the whole old tail gives way.
      {2, columns(-8, 1), 2, columns(15, 25)},
      // Past the lane's end: clamped to its last column; the old tail's wrapped part lies under
      // the new one, which is drawn after it.
      {900, columns(565, 574), 575, columns(0, 2)},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << "cursor " << m.cursor);
    rig.view->setCursor(m.cursor);
    EXPECT_TRUE(rig.view->isDirty());
    const Pixels p = drawnOnto(rig, true, 50);
    EXPECT_EQ(p.red, m.red);
    EXPECT_EQ(p.white, std::set<int>{m.head});
    EXPECT_EQ(p.green, m.restored);
    EXPECT_LE(p.red.size() + p.white.size() + p.green.size(), 22u);
    EXPECT_FALSE(rig.view->isDirty());
  }
  // Unchanged: the view is not even dirty (an idle sends nothing), and nothing is drawn.
  rig.view->setCursor(900);
  EXPECT_FALSE(rig.view->isDirty());
  rig.view->setCursor(575.5);
  EXPECT_FALSE(rig.view->isDirty());
  const Pixels none = drawnOnto(rig, true, 50);
  EXPECT_TRUE(none.red.empty() && none.white.empty() && none.green.empty());
}

// The tail stands where the values lie: unclamped, and not drawn where that is off the view.
TEST(LaneViewTail, FollowsTheValues) {
  LaneViewRig rig(1);
  for (int c = 0; c < 576; ++c) rig.pattern().lanes[1][c] = (c % 4) * 0.25f;  // rows 100, 75, 50, 25
  rig.pattern().lanes[1][38] = 1.5f;                                            // above the view
  rig.view->repaint();
  rig.idle();
  rig.view->setCursor(40);
  rig.idle();
  for (int c = 30; c <= 40; ++c) {
    if (c == 38) continue;
    const long row = 100 - (c % 4) * 25;
    EXPECT_TRUE(rig.pixel(c, row).sameRgb(c == 40 ? kHead : kTail)) << "column " << c;
  }
  EXPECT_TRUE(rig.pixel(38, 0).sameRgb(kCurve));  // the curve clamped, no tail pixel
  EXPECT_TRUE(rig.frame.pixel(LaneViewRig::x(38), LaneViewRig::y(-1)).sameRgb(kBlackCColor));
}

// The idle drawing rule: from idle, the picture is copied only when it changed; any other draw
// copies it and draws the tail only if the cursor moved.
TEST(LaneViewTail, IdleDrawingRule) {
  LaneViewRig rig;
  rig.setValues([](int) { return 0.5f; });
  rig.idle();
  rig.view->setCursor(100);
  rig.idle();
  ASSERT_TRUE(rig.pixel(100, 50).sameRgb(kHead));

  // From idle with nothing changed: nothing at all.
  COffscreenContext blank(rig.frame.frame, 600, 160, MakeCColor(1, 2, 3, 0));
  rig.view->setIdleDrawing(true);
  rig.view->draw(&blank);
  EXPECT_EQ(countNot(blank, CRect(0, 0, 600, 160), MakeCColor(1, 2, 3, 0)), 0);
  // A changed picture is copied whole, and no tail comes with it while the cursor stays.
  rig.view->setDirty(true);
  rig.view->draw(&blank);
  rig.view->setIdleDrawing(false);
  EXPECT_EQ(countNot(blank, CRect(LaneViewRig::kLeft, LaneViewRig::kTop, LaneViewRig::kLeft + 576,
                                  LaneViewRig::kTop + LaneViewRig::kHeight),
                     MakeCColor(1, 2, 3, 0)),
            576 * LaneViewRig::kHeight);
  EXPECT_TRUE(blank.getPoint(CPoint(LaneViewRig::x(100), LaneViewRig::y(50))).sameRgb(kCurve));

  // A redraw that is not from idle shows the picture without the tail ...
  rig.frame.frame->drawView(rig.view);
  EXPECT_TRUE(rig.pixel(100, 50).sameRgb(kCurve));
  EXPECT_TRUE(rig.pixel(95, 50).sameRgb(kCurve));
  // ... until the cursor next moves.
  rig.view->setCursor(101);
  rig.idle();
  EXPECT_TRUE(rig.pixel(101, 50).sameRgb(kHead));
  EXPECT_TRUE(rig.pixel(95, 50).sameRgb(kTail));
}

// A full redraw of the frame from the editor's idle (after a list or an about box closed) puts
// the whole picture back, not only the tail.
TEST(LaneViewTail, FullFrameRedrawFromIdleShowsThePicture) {
  LaneViewRig rig;
  rig.setValues([](int) { return 0.5f; });
  rig.idle();
  CDrawContext& back = *rig.frame.frame->getBackBuffer();
  const CRect area(LaneViewRig::kLeft, LaneViewRig::kTop, LaneViewRig::kLeft + 576,
                   LaneViewRig::kTop + LaneViewRig::kHeight);
  const CColor scribble = MakeCColor(255, 0, 255, 0);
  back.setFillColor(scribble);
  back.fillRect(area);
  rig.frame.frame->setDirty(true);
  rig.idle();
  EXPECT_EQ(pixelsOf(back, area, scribble).size(), 0u);
  EXPECT_TRUE(rig.pixel(200, 50).sameRgb(kCurve));
}

// The picture exists while the view is in a frame; without one a repaint does nothing.
TEST(LaneViewPicture, LivesWhileAttached) {
  std::vector<PatternRecord> patterns(kNumPatterns);
  setDefaultPatterns(patterns.data());
  CDrawingControl* view = new CDrawingControl(576, CRect(0, 0, 576, 50), 4096, patterns.data());
  EXPECT_EQ(view->getPicture(), nullptr);
  EXPECT_EQ(view->getLane(), -1);
  view->repaint();
  EXPECT_TRUE(view->isDirty());
  {
    HeadlessFrame f(600, 60);
    view->remember();
    f.add(view);
    ASSERT_NE(view->getPicture(), nullptr);
    EXPECT_EQ(view->getPicture()->getWidth(), 576);
    EXPECT_EQ(view->getPicture()->getHeight(), 50);
  }
  EXPECT_EQ(view->getPicture(), nullptr);
  view->forget();
}

}  // namespace
