// tm1-render --snapshot-playing: Tidemill1's editor on its shipped skin while the host plays a
// tone through an open gate, against the same editor with the host not playing. Skipped without
// a display.
#include <algorithm>
#include <filesystem>

#include "tests/render/snapshot_test_support.h"

namespace {

// A suite of its own: each test file has its own copy of the fixture. Each test runs the
// default bank on the shipped skin beside the built plug-in, not a machine-wide one or a
// remembered choice: env points the data and settings folders at empty ones.
class SnapshotPlaying : public SnapshotTest {
 protected:
  void SetUp() override {
    SnapshotTest::SetUp();
    if (IsSkipped()) return;
    if (!fileExists(bank)) GTEST_SKIP() << "no default bank in this build";
    std::filesystem::create_directories(path("data"));
    std::filesystem::create_directories(path("config"));
    env = {"XDG_DATA_DIRS=" + path("data"), "XDG_CONFIG_HOME=" + path("config")};
  }

  const std::string bank = TM1_DEFAULT_BANK;
  std::vector<std::string> env;
};

struct Box {
  int x0, y0, x1, y1;  // inclusive
};

// The pixels of box that differ between the two pictures, and the left- and rightmost of them.
struct Difference {
  long count = 0;
  int left = 1 << 30, right = -1;
};

Difference differenceIn(const Picture& a, const Picture& b, Box box) {
  Difference d;
  for (int y = box.y0; y <= box.y1; y++)
    for (int x = box.x0; x <= box.x1; x++)
      if (a.at(x, y) != b.at(x, y)) {
        d.count++;
        d.left = std::min(d.left, x);
        d.right = std::max(d.right, x);
      }
  return d;
}

TEST_F(SnapshotPlaying, MetersAndTheLaneTailShowOnlyWhileTheHostPlays) {
  // Program 1 opens the gate on every other eighth; 20 idle calls play 0.66 s at 120 BPM, 1.32
  // quarters into the first bar.
  auto snapshot = [&](const std::string& name, bool playing) {
    std::vector<std::string> args = {"--plugin",  TM1_BUILT_MODULE, "--load-bank", bank,
                                     "--program", "1",               "--signal",    "tone",
                                     "--tempo",   "120",             "--snapshot",  path(name),
                                     "--idle",    "20"};
    if (playing) args.push_back("--snapshot-playing");
    RunResult result = run(args, env);
    EXPECT_EQ(result.status, 0) << result.err;
    return readPng(path(name));
  };
  const Picture still = snapshot("still.png", false);
  const Picture playing = snapshot("playing.png", true);
  ASSERT_GT(still.width, 0);
  ASSERT_EQ(playing.width, still.width);
  ASSERT_EQ(playing.height, still.height);

  // The skin's level meters and its gate lane, 577 pixels for the bar from x 20.
  const Box meters{615, 185, still.width - 1, 550};
  const Box lane{18, 145, 600, 330};
  const Difference lit = differenceIn(playing, still, meters);
  const Difference tail = differenceIn(playing, still, lane);
  const Difference all = differenceIn(playing, still, {0, 0, still.width - 1, still.height - 1});
  EXPECT_GT(lit.count, 1000) << "the meters are dark while playing";
  // The play position's tail ends where 1.32 quarters lie: x 20 + 577 * 1.32 / 4 = 210.
  EXPECT_GT(tail.count, 0) << "no tail in the lane while playing";
  EXPECT_GE(tail.right, 195);
  EXPECT_LE(tail.right, 225);
  EXPECT_EQ(all.count, lit.count + tail.count) << "the picture changed outside meters and lane";
}

// A render after a snapshot while playing starts afresh: it equals the same render on its own.
TEST_F(SnapshotPlaying, ARenderAfterwardsEqualsOneWithout) {
  auto render = [&](const std::string& name, bool snapshotFirst) {
    std::vector<std::string> args = {"--plugin", TM1_BUILT_MODULE, "--load-bank", bank,
                                     "--program", "4", "--signal", "tone", "--bars", "1",
                                     "--out", path(name)};
    if (snapshotFirst)
      args.insert(args.end(), {"--snapshot", path("playing.png"), "--snapshot-playing", "--idle", "20"});
    const RunResult result = run(args, env);
    EXPECT_EQ(result.status, 0) << result.err;
    return readAudio(path(name));
  };
  const Audio alone = render("alone.wav", false);
  const Audio after = render("after.wav", true);
  ASSERT_GT(alone.frames(), 0);
  EXPECT_EQ(after.samples, alone.samples);
}

}  // namespace
