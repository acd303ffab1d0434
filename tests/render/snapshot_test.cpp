// tm1-render --snapshot under an X server: the editor of a test plug-in that draws known pixels and
// answers a click, a third-party editor where one is installed, and the errors. Skipped without a
// display.
#include <set>

#include "tests/render/snapshot_test_support.h"
#include "tools/host/fx_bank_file.h"
#include "tools/host/plugin_host.h"

namespace {

const std::string kEditorPlugin = TM1_EDITOR_PLUGIN;

constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kGreen = 0x00ff00;

TEST_F(SnapshotTest, EditorPixelsAndAClickThatReachesTheBankAndTheAudio) {
  // Without input: the editor as it draws itself, at its size.
  RunResult plain = run({"--plugin", kEditorPlugin, "--snapshot", path("plain.png"), "--idle", "3"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  Picture before = readPng(path("plain.png"));
  ASSERT_EQ(before.width, 160);
  ASSERT_EQ(before.height, 100);
  EXPECT_EQ(before.at(10, 50), kRed);
  EXPECT_EQ(before.at(150, 50), kBlue);
  EXPECT_EQ(std::count(before.pixels.begin(), before.pixels.end(), kGreen | 0xff000000u), 0);

  // A click at (40, 30): the square shows there, the bank saved after the editor closed holds
  // the gain it set, and the render on the same instance plays at that gain.
  RunResult clicked = run({"--plugin", kEditorPlugin, "--param", "0=1", "--snapshot",
                           path("click.png"), "--idle", "3", "--click", "40,30", "--save-bank",
                           path("bank.fxb"), "--signal", "dc", "--seconds", "0.1", "--out",
                           path("out.wav")});
  ASSERT_EQ(clicked.status, 0) << clicked.err;
  Picture after = readPng(path("click.png"));
  ASSERT_EQ(after.width, 160);
  EXPECT_EQ(after.at(40, 30), kGreen);
  EXPECT_EQ(after.at(36, 26), kGreen);
  EXPECT_EQ(after.at(35, 30), kRed);
  EXPECT_EQ(after.at(150, 50), kBlue);
  fxbank::BankFile bank;
  std::string error;
  ASSERT_TRUE(fxbank::readBankFile(path("bank.fxb"), bank, error)) << error;
  ASSERT_EQ(bank.programs.size(), 1u);
  ASSERT_EQ(bank.programs[0].values.size(), 1u);
  EXPECT_FLOAT_EQ(bank.programs[0].values[0], 0.25f);
  Audio out = readAudio(path("out.wav"));
  ASSERT_GT(out.frames(), 0);
  EXPECT_FLOAT_EQ(out.samples.back(), 0.5f * 0.25f);
}

// The editor a plug-in reports, asked as a host asks: whether it has one, and its size.
struct EditorSize {
  bool loaded = false, hasEditor = false;
  int width = 0, height = 0;
};

EditorSize editorSize(const std::string& plugin) {
  EditorSize size;
  PluginHost host;
  if (!host.load(plugin)) return size;
  size.loaded = true;
  size.hasEditor = (host.effect()->flags & effFlagsHasEditor) != 0;
  ERect* rect = nullptr;
  host.dispatch(effEditGetRect, 0, 0, &rect);
  if (rect) {
    size.width = rect->right - rect->left;
    size.height = rect->bottom - rect->top;
  }
  return size;
}

// The third-party editor's drawing libraries keep memory to the end of the process, which the
// leak checker of a sanitizer build would report as tm1-render's; our own editor path is checked
// for leaks with the test plug-in above.
const std::vector<std::string> kNoLeakCheck = {"ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"};

TEST_F(SnapshotTest, EditorsOfTidemill1AndOfAThirdPartyAtTheirSize) {
  const std::string tidemill = TM1_EFFECT_PLUGIN;
  // Tidemill1's editor is the size of its skin's background.
  writeTestSkin(path("data"));
  setenv("XDG_DATA_DIRS", path("data").c_str(), 1);
  for (const std::string& plugin : {kZamComp, tidemill}) {
    SCOPED_TRACE(plugin);
    if (!fileExists(plugin)) continue;  // not installed, or not built
    const EditorSize size = editorSize(plugin);
    ASSERT_TRUE(size.loaded);
    const std::vector<std::string> env =
        plugin == kZamComp ? kNoLeakCheck : std::vector<std::string>();
    RunResult result = run({"--plugin", plugin, "--snapshot", path("editor.png")}, env);
    if (!size.hasEditor) {
      EXPECT_NE(result.status, 0);
      EXPECT_NE(result.err.find("has no editor"), std::string::npos) << result.err;
      continue;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    Picture picture = readPng(path("editor.png"));
    EXPECT_EQ(picture.width, size.width);
    EXPECT_EQ(picture.height, size.height);
    std::set<uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GT(colours.size(), 20u) << "the picture is blank";
  }
}

TEST_F(SnapshotTest, ADragTurnsAThirdPartyKnob) {
  if (!fileExists(kZamComp)) GTEST_SKIP() << kZamComp << " is not installed";
  const EditorSize size = editorSize(kZamComp);
  const int width = size.width, height = size.height;
  RunResult result = run({"--plugin", kZamComp, "--snapshot", path("zam.png")}, kNoLeakCheck);
  ASSERT_EQ(result.status, 0) << result.err;
  Picture picture = readPng(path("zam.png"));
  ASSERT_EQ(picture.width, width);

  // Dragging up on the first knob turns it: the picture changes there and nowhere far from it.
  RunResult dragged = run({"--plugin", kZamComp, "--snapshot", path("zam-drag.png"), "--drag",
                           "45,72:45,20"},
                          kNoLeakCheck);
  ASSERT_EQ(dragged.status, 0) << dragged.err;
  Picture moved = readPng(path("zam-drag.png"));
  ASSERT_EQ(moved.pixels.size(), picture.pixels.size());
  long nearKnob = 0, elsewhere = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (moved.at(x, y) != picture.at(x, y)) (x < 100 ? nearKnob : elsewhere)++;
  EXPECT_GT(nearKnob, 20);
  EXPECT_LT(elsewhere, 50);
}

TEST_F(SnapshotTest, ErrorsGiveOneLineAndAFailingStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* message;
  };
  const Case cases[] = {
      {"no editor", {"--plugin", kRecorder, "--snapshot", "x.png"}, {}, "has no editor"},
      {"no display", {"--plugin", kEditorPlugin, "--snapshot", "x.png"}, {"DISPLAY="},
       "cannot open the X display"},
      {"input without a snapshot", {"--plugin", kEditorPlugin, "--click", "1,2"}, {},
       "need --snapshot"},
      {"playing without a snapshot", {"--plugin", kEditorPlugin, "--snapshot-playing"}, {},
       "need --snapshot"},
      {"bad point", {"--plugin", kEditorPlugin, "--snapshot", "x.png", "--drag", "1,2:3"}, {},
       "is not X1,Y1:X2,Y2"},
      {"bad keys", {"--plugin", kEditorPlugin, "--snapshot", "x.png", "--drag", "1,2:3,4:alt"},
       {}, "is not shift, ctrl or shift+ctrl"},
      {"bad wait", {"--plugin", kEditorPlugin, "--snapshot", "x.png", "--wait", "-1"}, {},
       "is not a count"},
      {"fixed window without a snapshot", {"--plugin", kEditorPlugin, "--fixed-window"}, {},
       "need --snapshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "x.png") a = path(a);
    RunResult result = run(args, c.env);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fileExists(path("x.png")));
  }
}

}  // namespace
