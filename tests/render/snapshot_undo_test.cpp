// Undo and redo in Tidemill1's shipped default skin through tm1-render: a stroke and a random
// lane operation undone and redone with the keys (typed into the editor's window, and handed
// over by the host) and with the UNDO and REDO buttons, checked in the bank saved afterwards
// and in the audio rendered on the same instance. Skipped without a display.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/render/snapshot_test_support.h"

namespace {

// The build's own module, with the shipped skins beside it.
const std::string kEffectPlugin = TM1_BUILT_MODULE;

// Places in the default skin (880 x 684).
const char kStroke[] = "30,245:300,245";   // across the first half of the gate lane, mid height
const char kOperationMenu[] = "100,410";   // the lane operation menu, opened by a click
const char kRandomSteps[] = "80,583";      // its entry "Random steps" in the open list
const char kApply[] = "248,410";
const char kUndoButton[] = "380,24";
const char kRedoButton[] = "450,24";

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SnapshotUndo : public SnapshotTest {
 protected:
  // The editor with the input, then the bank and one bar of DC rendered on the instance.
  // Returns the name the bank and audio were written under.
  std::string edit(const std::string& name, std::vector<std::string> input,
                   const std::string& bars = "1") {
    std::vector<std::string> args = {"--plugin", kEffectPlugin, "--snapshot", path(name + ".png"),
                                     "--idle", "3"};
    args.insert(args.end(), input.begin(), input.end());
    for (const std::string& more : {std::string("--save-bank"), path(name + ".fxb"),
                                    std::string("--signal"), std::string("dc"),
                                    std::string("--bars"), bars,
                                    std::string("--out"), path(name + ".wav")})
      args.push_back(more);
    RunResult r = run(args, {"XDG_DATA_DIRS=" + path("nodata"), "XDG_CONFIG_HOME=" + path("config")});
    EXPECT_FALSE(r.timedOut) << name;
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    return name;
  }
  std::string bank(const std::string& name) { return fileBytes(path(name + ".fxb")); }
  std::vector<float> audio(const std::string& name) { return readAudio(path(name + ".wav")).samples; }
};

TEST_F(SnapshotUndo, AStrokeAndARandomOperationUndoneAndRedoneBitForBit) {
  timeLimit = std::chrono::seconds(120);
  const std::string base = edit("base", {});
  const std::string stroke = edit("stroke", {"--drag", kStroke});
  const std::string undone = edit("undone", {"--drag", kStroke, "--key", "ctrl+z"});
  const std::string redone =
      edit("redone", {"--drag", kStroke, "--key", "ctrl+z", "--host-key", "ctrl+shift+z"});
  const std::string hostUndone = edit("host-undone", {"--drag", kStroke, "--host-key", "ctrl+z"});
  const std::string keyRedone =
      edit("key-redone", {"--drag", kStroke, "--host-key", "ctrl+z", "--key", "ctrl+y"});

  ASSERT_FALSE(bank(base).empty());
  // The stroke is in the bank and heard: half a bar at half gain where the base is silent.
  EXPECT_TRUE(bank(stroke) != bank(base));
  EXPECT_TRUE(audio(stroke) != audio(base));
  // Undone: the bank as before the stroke, byte for byte, and the same audio; redone: as after.
  EXPECT_TRUE(bank(undone) == bank(base));
  EXPECT_TRUE(audio(undone) == audio(base));
  EXPECT_TRUE(bank(hostUndone) == bank(base));
  EXPECT_TRUE(bank(redone) == bank(stroke));
  EXPECT_TRUE(audio(redone) == audio(stroke));
  EXPECT_TRUE(bank(keyRedone) == bank(stroke));

  // Random steps applied, undone with the UNDO button, redone with the REDO button.
  const std::vector<std::string> random = {"--click", kOperationMenu, "--click", kRandomSteps,
                                           "--click", kApply};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), random.begin(), random.end());
    return more;
  };
  const std::string applied = edit("random", random);
  const std::string randomUndone = edit("random-undone", with({"--click", kUndoButton}));
  const std::string randomRedone =
      edit("random-redone", with({"--click", kUndoButton, "--click", kRedoButton}));
  EXPECT_TRUE(bank(applied) != bank(base));
  EXPECT_TRUE(audio(applied) != audio(base));
  EXPECT_TRUE(bank(randomUndone) == bank(base));
  EXPECT_TRUE(audio(randomUndone) == audio(base));
  EXPECT_TRUE(bank(randomRedone) == bank(applied));
  EXPECT_TRUE(audio(randomRedone) == audio(applied));

  // The lane view shows the undo: the stroke's line is gone from the picture.
  Picture drawn = readPng(path("stroke.png")), back = readPng(path("undone.png")),
          plain = readPng(path("base.png"));
  ASSERT_EQ(drawn.width, 880);
  ASSERT_EQ(back.width, 880);
  long differ = 0, differUndone = 0;
  for (int y = 164; y < 324; y++)
    for (int x = 20; x < 596; x++) {
      differ += drawn.at(x, y) != plain.at(x, y);
      differUndone += back.at(x, y) != plain.at(x, y);
    }
  EXPECT_GT(differ, 200);
  EXPECT_EQ(differUndone, 0);
}

// An undo or redo of a pattern other than the one shown shows that pattern, chosen as the
// pattern letters choose it (the effect's pattern parameter; following ends): the stroke drawn
// into A is undone while B is shown, and the bank is the one before the stroke, A selected.
TEST_F(SnapshotUndo, AnUndoShowsThePatternItChanged) {
  timeLimit = std::chrono::seconds(90);
  const char kPatternB[] = "124,76";
  const std::string base = edit("base", {});
  const std::string stroke = edit("stroke", {"--drag", kStroke});
  const std::string undone =
      edit("undone-on-b", {"--drag", kStroke, "--click", kPatternB, "--key", "ctrl+z"});
  const std::string redone = edit("redone-on-b", {"--drag", kStroke, "--key", "ctrl+z", "--click",
                                                  kPatternB, "--key", "ctrl+shift+z"});
  const std::string onB = edit("on-b", {"--drag", kStroke, "--click", kPatternB});
  ASSERT_FALSE(bank(base).empty());
  EXPECT_TRUE(bank(onB) != bank(stroke));  // B selected
  EXPECT_TRUE(bank(undone) == bank(base));
  EXPECT_TRUE(bank(redone) == bank(stroke));
  // The editor shows A again, with FOLLOW off (as after a click on a letter).
  const Picture plain = readPng(path("base.png")), back = readPng(path("undone-on-b.png")),
                chosen = readPng(path("on-b.png"));
  ASSERT_EQ(back.width, 880);
  EXPECT_EQ(differingPixels(plain, back, 88, 66, 472, 86), 0);
  EXPECT_EQ(differingPixels(chosen, back, 486, 104, 588, 122), 0);
  EXPECT_GT(differingPixels(plain, back, 486, 104, 588, 122), 20);
}

// A next pattern chosen while no audio runs waits in the link request until the render; undone
// before that, the request plays the restored next pattern (the chain as it was), and redone
// the chosen one: "Chain A-B-C-B" with D (empty) chosen after A.
TEST_F(SnapshotUndo, ANextPatternUndoneWhileItsRequestWaits) {
  timeLimit = std::chrono::seconds(90);
  const char kNextD[] = "172,114";
  const std::string base = edit("chain", {"--program", "9"}, "3");
  const std::string chosen = edit("chain-d", {"--program", "9", "--click", kNextD}, "3");
  const std::string undone =
      edit("chain-undone", {"--program", "9", "--click", kNextD, "--key", "ctrl+z"}, "3");
  // Undone, redone, and a redo with nothing left: the README's list of keys.
  const std::string redone = edit("chain-redone", {"--program", "9", "--click", kNextD, "--key",
                                                   "ctrl+z,ctrl+shift+z,ctrl+y"}, "3");
  ASSERT_FALSE(audio(base).empty());
  EXPECT_TRUE(audio(chosen) != audio(base));
  EXPECT_TRUE(audio(undone) == audio(base));
  EXPECT_TRUE(audio(redone) == audio(chosen));
}

TEST_F(SnapshotUndo, KeyOptionsAreChecked) {
  for (const char* bad : {"ctrl+", "ctrl+zz", "hyper+z", ",", "ctrl+z,,"}) {
    RunResult r = run({"--plugin", kEffectPlugin, "--snapshot", path("k.png"), "--key", bad});
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_NE(r.err.find("--key"), std::string::npos) << r.err;
  }
  RunResult alone = run({"--plugin", kEffectPlugin, "--host-key", "ctrl+z"});
  EXPECT_NE(alone.status, 0);
  EXPECT_NE(alone.err.find("need --snapshot"), std::string::npos) << alone.err;
}

}  // namespace
