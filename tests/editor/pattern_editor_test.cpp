// The effect's pattern editor on a skin the tests write, headless: the lane-view element, what
// open loads, the header controls and their limits, pattern selection and chaining, link
// requests, following the engine, the refreshes, the cursor and the meters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/editor/pattern_editor_rig.h"

using namespace editortest;
using namespace VSTGUI;


namespace {

constexpr float kStep = myEditor::kPatternStep;

bool sameColour(CColor a, CColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// One bar at 120 BPM and 48 kHz.
constexpr int kBarFrames = 96000;

}  // namespace

// The lane-view element: always 576 pixels wide at its x and y, h high, lane id - 4096; ids
// outside 4096..4098 build nothing and say nothing; a missing attribute is reported.
TEST(PatternEditor, LaneViewElement) {
  struct Case {
    const char* element;
    bool built;
    const char* message;
    long height;
  } cases[] = {
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"101\" id=\"4096\"/>", true, nullptr, 101},
      {"<ENVDISP x=\"10+10\" y=\"20\" w=\"576\" h=\"101\" id=\"4095+1\"/>", true, nullptr, 101},
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"101\" id=\"4099\"/>", false, nullptr, 0},
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"1\" id=\"4096\"/>", true, nullptr, 1},
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"0\" id=\"4096\"/>", true, nullptr, 0},
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"-5\" id=\"4096\"/>", true, nullptr, -5},
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"101\" id=\"4095.5\"/>", false, nullptr, 0},
      {"<envdisp x=\"20\" y=\"20\" w=\"100\" id=\"4096\"/>", false,
       "Skin Error: Missing tag h for object envdisp", 0},
      {"<envdisp x=\"20\" y=\"20\" h=\"101\" id=\"4096\"/>", false,
       "Skin Error: Missing tag w for object envdisp", 0},
      {"<envdisp x=\"20\" y=\"20\" w=\"1\" h=\"101\" id=\"nosuch\"/>", false,
       "Skin Error: Error calculating value of tag id for object envdisp", 0},
  };
  for (const Case& c : cases) {
    skintest::messages().clear();
    PatternEditorRig rig(c.element);
    SCOPED_TRACE(c.element);
    std::vector<std::string> texts = skintest::messageTexts();
    if (c.message) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
    } else {
      for (const std::string& t : texts) EXPECT_EQ(t.find("envdisp"), std::string::npos) << t;
    }
    CDrawingControl* view = rig.lane(0);
    ASSERT_EQ(view != nullptr, c.built);
    if (!view) continue;
    // A view of any height lives through idles with the cursor moving and a stroke.
    for (double pos : {3.0, 300.0, 1e9}) {
      rig.fx->publishPlayState(0, pos);
      rig.idle();
    }
    rig.stroke({CPoint(30, 20), CPoint(40, 20)});
    CRect r;
    view->getViewSize(r);
    EXPECT_EQ(r, CRect(20, 20, 20 + 576, 20 + c.height));
    EXPECT_EQ(view->getTag(), 4096);
    EXPECT_EQ(view->getLane(), 0);
    // The skin's other two lane views.
    ASSERT_NE(rig.lane(1), nullptr);
    EXPECT_EQ(rig.lane(1)->getLane(), 1);
    EXPECT_EQ(rig.lane(2)->getTag(), 4098);
    rig.lane(2)->getViewSize(r);
    EXPECT_EQ(r.height(), 41);
  }
}

// Open shows the current pattern's header; the letter of the next pattern is the pattern's own
// without a link (or with one beyond the sixteen), else the linked one's.
TEST(PatternEditor, OpenShowsTheCurrentPattern) {
  struct Case {
    uint8_t nextLink;
    const char* letter;
    int next;
  } cases[] = {{0, "C", 2}, {2, "B", 1}, {16, "P", 15}, {17, "C", 2}};
  for (const Case& c : cases) {
    PatternEditorRig rig;
    rig.close();
    PatternRecord& p = rig.pattern(2);
    p.stepKind = 1;
    p.subdivisions = 2;
    p.stepCount = 5;
    p.nextLink = c.nextLink;
    rig.fx->setParameter(0, 2 * kStep);
    rig.play(480);  // the engine plays C, so that following keeps it
    rig.open();
    SCOPED_TRACE(int(c.nextLink));
    // The effect's one editor, with the toolkit's knobs in linear mode.
    EXPECT_NE(dynamic_cast<myEditor*>(rig.fx->getEditor()), nullptr);
    EXPECT_EQ(rig.editor()->getKnobMode(), kLinearMode);
    EXPECT_EQ(rig.editor()->getCurrentPattern(), 2);
    EXPECT_EQ(rig.control(2070)->getValue(), 1.f);
    EXPECT_EQ(rig.control(2050)->getValue(), 1.f);
    EXPECT_EQ(rig.control(2051)->getValue(), 2.f);
    EXPECT_EQ(rig.text(2066), "5");
    EXPECT_EQ(rig.text(2065), c.letter);
    EXPECT_FLOAT_EQ(rig.control(2069)->getValue(), c.next * kStep);
    EXPECT_FLOAT_EQ(rig.control(2067)->getValue(), 2 * kStep);
    EXPECT_EQ(rig.control(2049)->getValue(), 0.f);
    // The first idle gives every lane view the current pattern.
    rig.idle();
    for (int lane = 0; lane < 3; lane++) {
      EXPECT_EQ(rig.lane(lane)->getPatternIndex(), 2);
      EXPECT_EQ(rig.lane(lane)->getPatternRecords(), rig.fx->getCurrentPatterns());
    }
    // Twelve cells of 48 columns with three cells a step: 36 cells.
    EXPECT_EQ(rig.lane(0)->getCells()[36].start, 576);
  }
}

// The step buttons act on their release only, stay within 1..12 (also from stored counts
// outside it), and always show the count and ask for a repaint.
TEST(PatternEditor, StepButtonsActOnReleaseWithinLimits) {
  struct Case {
    uint8_t stored;
    long button;
    int expected;
  } cases[] = {{1, 2052, 1}, {12, 2053, 12}, {8, 2052, 7}, {8, 2053, 9},
               {0, 2052, 1}, {0, 2053, 1}, {200, 2053, 12}, {200, 2052, 12}};
  for (const Case& c : cases) {
    PatternEditorRig rig;
    rig.current().stepCount = c.stored;
    rig.idle();
    ASSERT_FALSE(rig.editor()->patternViewRefreshRequested());
    SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.button));
    rig.change(c.button, 1.f);  // the press
    EXPECT_EQ(rig.current().stepCount, c.stored);
    EXPECT_FALSE(rig.editor()->patternViewRefreshRequested());
    rig.change(c.button, 0.f);  // the release
    EXPECT_EQ(rig.current().stepCount, c.expected);
    EXPECT_EQ(rig.text(2066), std::to_string(c.expected));
    EXPECT_TRUE(rig.editor()->patternViewRefreshRequested());
  }
}

// A real click on the more-steps button through the frame: the release counts once.
TEST(PatternEditor, ClickOnTheStepButton) {
  PatternEditorRig rig;
  rig.current().stepCount = 5;
  rig.idle();
  const CColor inactive = rig.pixel(PatternSkin::laneX(400), PatternSkin::kLaneTop + 50);
  EXPECT_TRUE(sameColour(inactive, CDrawingControl::kInactiveColor));
  const CPoint inside(PatternSkin::kMoreStepsLeft + 5, PatternSkin::kRow + 5);
  rig.input.clear();
  rig.input.add(kLButton, inside).add(kLButton, inside).add(0, inside);
  rig.input.rewind();
  CPoint where = inside;
  rig.frame->mouse(nullptr, where);
  EXPECT_EQ(rig.current().stepCount, 6);
  rig.idle();
  // The lane view shows the sixth step as active now.
  EXPECT_TRUE(sameColour(rig.pixel(PatternSkin::laneX(400), PatternSkin::kLaneTop + 50),
                         CDrawingControl::kActiveColor));
}

// Step kind and subdivisions write the header and repaint; subdivisions are kept to what the
// grid can draw for the step kind.
TEST(PatternEditor, StepKindAndSubdivisions) {
  struct Case {
    float stepKind, subdivisions;
    int kind, stored, cells;
  } cases[] = {{0.f, 3.f, 0, 3, 32},   {0.f, 200.f, 0, 14, 120}, {1.f, 200.f, 1, 9, 120},
               {1.f, 0.f, 1, 0, 12},   {0.f, -5.f, 0, 0, 8},     {0.4f, 1.7f, 0, 1, 16},
               {0.5f, NAN, 1, 0, 12}};
  for (const Case& c : cases) {
    PatternEditorRig rig;
    rig.idle();
    rig.change(2050, c.stepKind);
    rig.change(2051, c.subdivisions);
    SCOPED_TRACE(c.subdivisions);
    EXPECT_EQ(rig.current().stepKind, c.kind);
    EXPECT_EQ(rig.current().subdivisions, c.stored);
    EXPECT_EQ(rig.lane(0)->getCells()[c.cells].start, 576);
  }
}

// Pattern selection goes to the host as an edit of parameter 0, makes the pattern current and
// ends following; with the chain toggle on, the pattern picked follows itself.
TEST(PatternEditor, PatternSelection) {
  PatternEditorRig rig;
  rig.idle();
  rig.hostEvents.clear();
  rig.change(2067, 5 * kStep);
  std::vector<VstInt32> opcodes;
  for (const HostEvent& e : rig.hostEvents)
    if (e.opcode == audioMasterBeginEdit || e.opcode == audioMasterAutomate ||
        e.opcode == audioMasterEndEdit) {
      opcodes.push_back(e.opcode);
      EXPECT_EQ(e.index, 0);
    }
  EXPECT_EQ(opcodes, (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate,
                                            audioMasterEndEdit}));
  EXPECT_FLOAT_EQ(rig.events(audioMasterAutomate)[0].value, 5 * kStep);
  EXPECT_FLOAT_EQ(rig.fx->getParameter(0), 5 * kStep);
  EXPECT_EQ(rig.editor()->getCurrentPattern(), 5);
  EXPECT_EQ(rig.control(2070)->getValue(), 0.f);
  EXPECT_EQ(rig.text(2065), "F");
  rig.idle();
  EXPECT_EQ(rig.lane(0)->getPatternIndex(), 5);
  EXPECT_EQ(rig.lane(2)->getPatternIndex(), 5);

  // Chain toggle on: the pattern picked (D) follows itself and the toggle goes off.
  rig.change(2064, 1.f);
  rig.change(2067, 3 * kStep);
  EXPECT_EQ(rig.pattern(3).nextLink, 4);
  EXPECT_EQ(rig.pattern(5).nextLink, 0);
  EXPECT_EQ(rig.text(2065), "D");
  EXPECT_EQ(rig.control(2064)->getValue(), 0.f);
  EXPECT_FLOAT_EQ(rig.control(2067)->getValue(), 3 * kStep);

  // Turning the toggle off on a linked pattern makes the current pattern follow itself.
  rig.pattern(3).nextLink = 9;
  rig.change(2064, 0.f);
  EXPECT_EQ(rig.pattern(3).nextLink, 4);
  EXPECT_EQ(rig.text(2065), "D");
}

// The next-pattern choice is a link request: the engine sets the link at its next block; a
// second choice while one is pending is refused and the selector shows the stored link again.
TEST(PatternEditor, NextPatternThroughLinkRequests) {
  PatternEditorRig rig;
  rig.idle();
  rig.change(2069, 4 * kStep);
  EXPECT_FLOAT_EQ(rig.control(2069)->getValue(), 4 * kStep);
  EXPECT_EQ(rig.pattern(0).nextLink, 0);  // not before the engine takes it
  rig.change(2069, 6 * kStep);           // refused: back to the stored link (A itself)
  EXPECT_FLOAT_EQ(rig.control(2069)->getValue(), 0.f);
  rig.play(480);
  EXPECT_EQ(rig.pattern(0).nextLink, 5);
  rig.change(2069, 6 * kStep);  // taken now
  EXPECT_FLOAT_EQ(rig.control(2069)->getValue(), 6 * kStep);
  rig.change(2069, 2 * kStep);  // refused: the stored link is E now
  EXPECT_FLOAT_EQ(rig.control(2069)->getValue(), 4 * kStep);
  rig.play(480);
  EXPECT_EQ(rig.pattern(0).nextLink, 7);
  // 2065 shows the new letter after the next program change.
  EXPECT_EQ(rig.text(2065), "A");
  rig.fx->setProgram(0);
  rig.idle();
  EXPECT_EQ(rig.text(2065), "G");
  EXPECT_FLOAT_EQ(rig.control(2069)->getValue(), 6 * kStep);
}

// With following on, the editor switches to the pattern the engine plays (the effect's
// parameter stays); a manual choice switches following off, after which the editor stays.
TEST(PatternEditor, FollowsThePlayingPatternUntilAManualChoice) {
  PatternEditorRig rig;
  rig.pattern(0).nextLink = 2;  // A, then B, then B again
  rig.pattern(1).nextLink = 2;
  rig.idle();
  rig.play(kBarFrames + 4800);
  rig.idle();
  EXPECT_EQ(rig.fx->getPlayingPattern(), 1);
  EXPECT_EQ(rig.editor()->getCurrentPattern(), 1);
  EXPECT_FLOAT_EQ(rig.control(2068)->getValue(), kStep);
  EXPECT_FLOAT_EQ(rig.control(2067)->getValue(), kStep);
  EXPECT_FLOAT_EQ(rig.fx->getParameter(0), 0.f);
  rig.idle();
  EXPECT_EQ(rig.lane(0)->getPatternIndex(), 1);

  rig.change(2067, 7 * kStep);  // the engine goes to H at once (snap OFF)
  EXPECT_EQ(rig.control(2070)->getValue(), 0.f);
  rig.pattern(7).nextLink = 3;  // H, then C
  rig.play(kBarFrames + 4800);
  rig.idle();
  EXPECT_EQ(rig.fx->getPlayingPattern(), 2);
  EXPECT_EQ(rig.editor()->getCurrentPattern(), 7);
  EXPECT_FLOAT_EQ(rig.control(2068)->getValue(), 2 * kStep);
}

// Parameters other than the pattern change nothing of the pattern editor.
TEST(PatternEditor, OtherParametersLeaveThePatternAlone) {
  PatternEditorRig rig;
  rig.change(2070, 0.f);  // not following the engine, which still plays A
  rig.fx->setParameter(0, 3 * kStep);
  rig.idle();
  const long ids[] = {2050, 2051, 2064, 2067, 2069, 2070, 2068};
  std::vector<float> before;
  for (long id : ids) before.push_back(rig.control(id)->getValue());
  for (VstInt32 index = 1; index < kNumParams; index++) {
    rig.fx->setParameter(index, 0.9f);
    rig.editor()->setParameter(index, 0.1f);
    SCOPED_TRACE(index);
    EXPECT_EQ(rig.editor()->getCurrentPattern(), 3);
    EXPECT_FALSE(rig.editor()->patternViewRefreshRequested());
    EXPECT_FALSE(rig.editor()->nextPatternRefreshRequested());
    for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(rig.control(ids[i])->getValue(), before[i]);
    EXPECT_EQ(rig.text(2065), "D");
    EXPECT_EQ(rig.text(2066), "8");
  }
}

// Program changes and parameter 0 raise the refreshes whether the window is open or not; a
// repaint asked for while closed shows after the next open, on the current program's records.
TEST(PatternEditor, RefreshesFromTheEffect) {
  PatternEditorRig rig;
  rig.idle();
  EXPECT_FALSE(rig.editor()->patternViewRefreshRequested());
  rig.fx->setParameter(0, 4 * kStep);
  EXPECT_TRUE(rig.editor()->patternViewRefreshRequested());
  EXPECT_FALSE(rig.editor()->nextPatternRefreshRequested());
  rig.idle();
  rig.close();
  rig.fx->setProgram(3);
  EXPECT_TRUE(rig.editor()->patternViewRefreshRequested());
  EXPECT_TRUE(rig.editor()->nextPatternRefreshRequested());
  rig.idle();  // closed: nothing happens
  EXPECT_TRUE(rig.editor()->patternViewRefreshRequested());
  rig.open();
  rig.idle();
  EXPECT_FALSE(rig.editor()->patternViewRefreshRequested());
  EXPECT_FALSE(rig.editor()->nextPatternRefreshRequested());
  for (int lane = 0; lane < 3; lane++)
    EXPECT_EQ(rig.lane(lane)->getPatternRecords(), rig.fx->getPrograms()[3].patterns);
  // Reopening without a pending refresh still shows the current pattern.
  rig.change(2067, 6 * kStep);
  rig.play(480);  // the engine plays G, so that following keeps it after the reopen
  rig.idle();
  rig.close();
  rig.open();
  rig.idle();
  EXPECT_EQ(rig.lane(0)->getPatternIndex(), 6);
}

// Drawing: the draw mode and segment length reach the lane-0 view only; strokes write the
// current pattern's lanes, in every lane view, and show on the screen.
TEST(PatternEditor, DrawingIntoTheCurrentPattern) {
  PatternEditorRig rig;
  rig.change(2067, 2 * kStep);
  rig.idle();
  rig.change(2048, 1.f / 3.f);  // blocks
  rig.change(2049, 2.f);        // of three cells
  EXPECT_EQ(rig.lane(0)->getDrawMode(), 1);
  EXPECT_EQ(rig.lane(0)->getSegmentLength(), 2);
  EXPECT_EQ(rig.lane(1)->getDrawMode(), 0);
  EXPECT_EQ(rig.editor()->getDrawMode(), 1);
  // Press in cell 2 (columns 72..107) and move one pixel at level 0.8.
  rig.stroke({CPoint(PatternSkin::laneX(80), PatternSkin::laneY(0.5f)),
              CPoint(PatternSkin::laneX(81), PatternSkin::laneY(0.8f))});
  const float* gate = rig.pattern(2).lanes[0];
  EXPECT_EQ(gate[71], 0.f);
  for (int c = 72; c < 72 + 108; c++) EXPECT_NEAR(gate[c], 0.8f, 1e-6f) << c;
  EXPECT_EQ(gate[180], 0.f);
  EXPECT_EQ(rig.pattern(0).lanes[0][100], 0.f);
  // The curve is on the screen at its level: row 20 of the view for 0.8.
  rig.idle();
  EXPECT_TRUE(sameColour(rig.pixel(PatternSkin::laneX(120), PatternSkin::kLaneTop + 20),
                         CDrawingControl::kCurveColor));

  // Lane 1 takes freehand strokes into the same pattern.
  const long top1 = PatternSkin::kLane1Top;
  rig.stroke({CPoint(PatternSkin::laneX(10), top1 + 40), CPoint(PatternSkin::laneX(12), top1)});
  EXPECT_GT(rig.pattern(2).lanes[1][12], 0.5f);
  EXPECT_EQ(rig.pattern(0).lanes[1][12], 0.f);
}

// The lane operations run on release with the selector's operation; a press does nothing.
TEST(PatternEditor, LaneOperationsOnRelease) {
  PatternEditorRig rig;
  rig.idle();
  rig.change(2055, 2.f);  // invert
  rig.change(2071, 1.f);
  EXPECT_EQ(rig.current().lanes[0][0], 0.f);
  EXPECT_FALSE(rig.editor()->patternViewRefreshRequested());
  rig.change(2071, 0.f);
  for (int c : {0, 300, 575}) EXPECT_EQ(rig.current().lanes[0][c], 1.f);
  EXPECT_TRUE(rig.editor()->patternViewRefreshRequested());
  // Copy from A, paste into B.
  rig.current().lanes[0][10] = 0.25f;
  rig.change(2055, 0.f);
  rig.press(2071);
  rig.change(2067, kStep);
  rig.change(2055, 1.f);
  rig.press(2071);
  EXPECT_EQ(rig.pattern(1).lanes[0][10], 0.25f);
  EXPECT_EQ(rig.pattern(1).lanes[0][11], 1.f);
}

// Idle puts the play position into the lane-0 view and feeds the meters with the cube root of
// the peaks since the last idle.
TEST(PatternEditor, CursorAndMeters) {
  PatternEditorRig rig;
  for (int c = 0; c < kLaneTicks; c++) rig.current().lanes[0][c] = 1.f;
  rig.fx->setParameter(1, 1.f);  // all wet
  rig.idle();
  rig.play(kBarFrames / 2 + 480, 0.5f);  // a little past mid-bar
  rig.idle();
  const int cursor = rig.lane(0)->getCursor();
  EXPECT_EQ(cursor, static_cast<int>(rig.fx->getPatternPos()));
  EXPECT_NEAR(cursor, 290, 2);
  // The head in white on the curve at the top, the tail red behind it.
  EXPECT_TRUE(sameColour(rig.pixel(PatternSkin::laneX(cursor), PatternSkin::kLaneTop),
                         CDrawingControl::kHeadColor));
  EXPECT_TRUE(sameColour(rig.pixel(PatternSkin::laneX(cursor - 10), PatternSkin::kLaneTop),
                         CDrawingControl::kTailColor));
  EXPECT_TRUE(sameColour(rig.pixel(PatternSkin::laneX(cursor - 11), PatternSkin::kLaneTop),
                         CDrawingControl::kCurveColor));
  const float in = static_cast<float>(std::pow(0.5, myEditor::kMeterExponent));
  EXPECT_EQ(rig.editor()->getMeter(0)->getValue(), in);
  EXPECT_GT(rig.editor()->getMeter(3)->getValue(), 0.5f);
  for (int k : {1, 2, 4, 5}) EXPECT_EQ(rig.editor()->getMeter(k)->getValue(), 0.f);
  rig.idle();  // nothing played since: the meters fall to 0
  EXPECT_EQ(rig.editor()->getMeter(0)->getValue(), 0.f);
  EXPECT_EQ(rig.editor()->getMeter(3)->getValue(), 0.f);
}

// Option menus written without entries stay empty, and only meters with ids 2058..2063 are fed,
// as meter id - 2058.
TEST(PatternEditor, OptionMenusAndMeters) {
  PatternEditorRig rig(
      "<envdisp x=\"20\" y=\"20\" w=\"576\" h=\"101\" id=\"4096\"/>"
      "<optionmenu x=\"0\" y=\"0\" w=\"20\" h=\"10\" id=\"2054\"/>"
      "<vumeter x=\"0\" y=\"0\" id=\"2057\" leds=\"10\" style=\"2\" bitmap_off=\"vuoff.bmp\" "
      "bitmap_on=\"vuon.bmp\"/>");
  COptionMenu* menu = dynamic_cast<COptionMenu*>(rig.control(2054));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getNbEntries(), 0);
  for (int k = 0; k < myEditor::kMeterCount; k++) {
    ASSERT_NE(rig.editor()->getMeter(k), nullptr);
    EXPECT_EQ(rig.editor()->getMeter(k)->getTag(), 2058 + k);
  }
  rig.play(480, 0.8f);
  rig.idle();
  EXPECT_EQ(dynamic_cast<CVuMeter*>(rig.control(2057))->getValue(), 0.f);
  EXPECT_GT(rig.editor()->getMeter(0)->getValue(), 0.9f);
  rig.close();
  EXPECT_EQ(rig.editor()->getMeter(0), nullptr);
  EXPECT_EQ(rig.lane(0), nullptr);
}
