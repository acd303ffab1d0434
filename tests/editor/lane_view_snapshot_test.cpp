// Two lane views drawn into with the scripted mouse, written as PNG into the build folder
// (lane-view.png), so that a person can look at what the view draws: the upper one with a stroke
// in each draw mode and the tail mid-bar, the lower one a shorter triplet pattern from the random
// glides with the tail wrapping at the lane's start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/lane_operations.h"
#include "tests/editor/lane_view_rig.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

std::string outputPath(const char* name) {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return std::string(dir ? dir : TM1_EDITOR_OUTPUT_DIR) + "/" + name;
}

}  // namespace

TEST(LaneViewSnapshot, StrokesInEveryModeAndTheTail) {
  std::vector<PatternRecord> patterns(kNumPatterns);
  setDefaultPatterns(patterns.data());
  patterns[1].stepKind = 1;
  patterns[1].stepCount = 10;
  patterns[1].subdivisions = 2;

  HeadlessFrame f(596, 290);
  auto* upper = f.add(new CDrawingControl(576, CRect(10, 10, 586, 140), 4096, patterns.data()));
  auto* lower = f.add(new CDrawingControl(576, CRect(10, 150, 586, 280), 4097, patterns.data()));
  upper->setLane(0);
  lower->setPatternIndex(1);
  lower->setLane(0);

  auto stroke = [&](CDrawingControl* v, int mode, long keys, CPoint a, CPoint b) {
    v->setDrawMode(mode);
    f.drag(a, b, kLButton | keys);
  };
  // Freehand over the first beat, blocks with Shift over the second, decays of two cells over the
  // third, a curve over the fourth.
  stroke(upper, 0, 0, CPoint(12, 120), CPoint(60, 30));
  stroke(upper, 0, 0, CPoint(60, 30), CPoint(150, 110));
  upper->setPatternIndex(0);
  stroke(upper, 1, kShift, CPoint(160, 40), CPoint(290, 60));
  upper->setSegmentLength(1);
  stroke(upper, 2, 0, CPoint(300, 20), CPoint(380, 20));
  upper->setSegmentLength(0);
  stroke(upper, 3, 0, CPoint(445, 130), CPoint(560, 25));

  editor::LaneClipboard clipboard;
  editor::PseudoRandom random(1);
  editor::applyLaneOperation(editor::kRandomGlides, patterns[1], clipboard, random);
  lower->repaint();

  for (CDrawingControl* v : {upper, lower}) v->setIdleDrawing(true);
  f.frame->idle();
  upper->setCursor(300);
  lower->setCursor(4);
  f.frame->idle();
  EXPECT_TRUE(f.frame->writePng(outputPath("lane-view.png").c_str()));

  // The tails are where the cursors are.
  EXPECT_EQ(pixelsOf(*f.frame->getBackBuffer(), CRect(310, 10, 311, 140),
                     CDrawingControl::kHeadColor).size(), 1u);
  EXPECT_EQ(pixelsOf(*f.frame->getBackBuffer(), CRect(14, 150, 15, 280),
                     CDrawingControl::kHeadColor).size(), 1u);
  EXPECT_GE(pixelsOf(*f.frame->getBackBuffer(), CRect(570, 150, 586, 280),
                     CDrawingControl::kTailColor).size(), 5u);
}
