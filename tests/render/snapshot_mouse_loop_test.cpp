// tm1-render --snapshot with input into editors that follow the mouse in a loop of their own until
// the release: Tidemill1's slider and knob dragged on a small skin, and a plug-in whose loop never
// ends. Skipped without a display.
#include <cstdlib>

#include "tests/render/snapshot_test_support.h"

namespace {

const std::string kEditorPlugin = TM1_EDITOR_PLUGIN;
const std::string kEffectPlugin = TM1_EFFECT_PLUGIN;

std::vector<float> bankParameters(const std::string& bankPath) {
  return bankParametersOf(kEffectPlugin, bankPath);
}

bool rowHasHandle(const Picture& p, int x0, int x1, int y) {
  for (int x = x0; x <= x1; x++)
    if (p.at(x, y) == kSkinHandle) return true;
  return false;
}

// A suite of its own: each test file has its own copy of the fixture.
class SnapshotMouseLoop : public SnapshotTest {};

TEST_F(SnapshotMouseLoop, DragsMoveTidemill1sSliderAndKnobAndReachTheBank) {
  // The skin for tm1-render's plug-in and for the one this test loads to read the banks.
  writeTestSkin(path("data"));
  setenv("XDG_DATA_DIRS", path("data").c_str(), 1);
  timeLimit = std::chrono::seconds(60);
  const std::vector<std::string> state = {"--plugin", kEffectPlugin, "--param", "1=0",
                                          "--param", "2=0.5", "--idle", "3"};
  auto withState = [&](std::vector<std::string> more) {
    more.insert(more.begin(), state.begin(), state.end());
    return more;
  };

  RunResult plain = run(withState({"--snapshot", path("plain.png"), "--save-bank",
                                   path("plain.fxb")}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The handle from its left end to the right end of the track; the knob, in the linear mode that
  // the effect's editor sets, follows the vertical distance: dragged up 55 pixels from its lower
  // part, it turns from 0.5 by 55/200 of its range.
  RunResult dragged = run(withState({"--snapshot", path("drag.png"), "--drag", "26,30:179,30",
                                     "--drag", "210,85:210,30", "--save-bank",
                                     path("drag.fxb")}));
  ASSERT_FALSE(dragged.timedOut);
  ASSERT_EQ(dragged.status, 0) << dragged.err;

  const std::vector<float> before = bankParameters(path("plain.fxb"));
  const std::vector<float> after = bankParameters(path("drag.fxb"));
  ASSERT_EQ(before.size(), 8u);
  ASSERT_EQ(after.size(), 8u);
  EXPECT_FLOAT_EQ(before[1], 0.f);
  EXPECT_FLOAT_EQ(before[2], 0.5f);
  EXPECT_GT(after[1], 0.9f);
  EXPECT_GT(after[2], 0.6f);
  for (int i : {0, 3, 4, 5, 6, 7}) EXPECT_FLOAT_EQ(after[i], before[i]) << "parameter " << i;

  Picture a = readPng(path("plain.png")), b = readPng(path("drag.png"));
  ASSERT_EQ(a.width, kSkinWidth);
  ASSERT_EQ(b.width, kSkinWidth);
  ASSERT_EQ(a.height, kSkinHeight);
  ASSERT_EQ(b.height, kSkinHeight);
  EXPECT_TRUE(rowHasHandle(a, 20, 31, 30));
  EXPECT_FALSE(rowHasHandle(a, 160, 179, 30));
  EXPECT_FALSE(rowHasHandle(b, 20, 31, 30));
  EXPECT_TRUE(rowHasHandle(b, 160, 179, 30));
  // The knob's face changed, and nothing but the knob and the slider's track did.
  long knobChanged = 0, elsewhere = 0;
  for (int y = 0; y < kSkinHeight; y++)
    for (int x = 0; x < kSkinWidth; x++) {
      if (a.at(x, y) == b.at(x, y)) continue;
      const bool knob = x >= 190 && x < 230 && y >= 50 && y < 90;
      const bool slider = x >= 20 && x < 180 && y >= 20 && y < 40;
      if (knob) knobChanged++;
      if (!knob && !slider) elsewhere++;
    }
  EXPECT_GT(knobChanged, 10);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(SnapshotMouseLoop, AMouseLoopThatNeverEndsFailsWithOneLineInBoundedTime) {
  timeLimit = std::chrono::seconds(30);
  RunResult result = run({"--plugin", kEditorPlugin, "--snapshot", path("stuck.png"), "--idle",
                          "1", "--click", "40,30"},
                         {"TM1_TEST_EDITOR_STUCK=1"});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("the editor has not returned"), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_FALSE(fileExists(path("stuck.png")));
}

}  // namespace
