// Tidemill1's editor at scale 2 through tm1-render: the setting "scale" (or GDK_SCALE) doubles
// the rectangle the editor reports, and input at doubled window positions does what it does at
// scale 1, checked in the bank saved afterwards. On the compact skin (640 x 366), whose doubled
// window fits the tests' 1280 x 1024 screen. Skipped without a display.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/render/snapshot_test_support.h"

namespace {

// The build's own module, with the shipped skins beside it.
const std::string kEffectPlugin = TM1_BUILT_MODULE;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SnapshotScale : public SnapshotTest {
 protected:
  // The editor in a settings folder whose "scale" holds setting (none when empty), with the
  // environment's GDK_SCALE; returns the picture, the bank saved under name.
  Picture edit(const std::string& name, const std::string& setting, const std::string& gdkScale,
               std::vector<std::string> input) {
    const std::string config = path("config-" + name);
    std::filesystem::create_directories(config + "/Vantrel/Tidemill1");
    if (!setting.empty()) std::ofstream(config + "/Vantrel/Tidemill1/scale") << setting;
    std::ofstream(config + "/Vantrel/Tidemill1/skin") << "compact";
    std::vector<std::string> args = {"--plugin", kEffectPlugin, "--snapshot", path(name + ".png"),
                                     "--idle", "3"};
    args.insert(args.end(), input.begin(), input.end());
    args.push_back("--save-bank");
    args.push_back(path(name + ".fxb"));
    RunResult r = run(args, {"XDG_DATA_DIRS=" + path("nodata"), "XDG_CONFIG_HOME=" + config,
                             "GDK_SCALE=" + gdkScale});
    EXPECT_FALSE(r.timedOut) << name;
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    return readPng(path(name + ".png"));
  }
  std::string bank(const std::string& name) { return fileBytes(path(name + ".fxb")); }
};

TEST_F(SnapshotScale, ScaleTwoDoublesTheWindowAndHalvesThePointer) {
  timeLimit = std::chrono::seconds(120);
  // The setting first, then GDK_SCALE when it is 1 or 2, else 1.
  struct Case {
    const char* setting;
    const char* gdk;
    int scale;
  };
  const Case cases[] = {{"", "", 1}, {"2\n", "", 2}, {"", "2", 2}, {"1", "2", 1},
                        {"3", "2", 2}, {"", "1.5", 1}};
  int k = 0;
  for (const Case& c : cases) {
    Picture p = edit("size" + std::to_string(k++), c.setting, c.gdk, {});
    EXPECT_EQ(p.width, 640 * c.scale) << c.setting << " / " << c.gdk;
    EXPECT_EQ(p.height, 366 * c.scale) << c.setting << " / " << c.gdk;
  }

  // Pattern C chosen, a stroke across the gate lane, the step count raised: at scale 2 at twice
  // the positions, the same bank. (The drag runs down and right, so that its steps, cut to whole
  // window pixels, halve to the same points.)
  const std::vector<std::string> at1 = {"--click", "127,52", "--drag", "30,100:300,150",
                                        "--click", "420,224"};
  const std::vector<std::string> at2 = {"--click", "254,104", "--drag", "60,200:600,300",
                                        "--click", "840,448"};
  Picture one = edit("one", "1", "", at1);
  Picture two = edit("two", "2", "", at2);
  Picture plain = edit("plain", "1", "", {});
  EXPECT_TRUE(bank("one") != bank("plain"));
  EXPECT_TRUE(bank("two") == bank("one"));
  // The picture at scale 2 is the one at scale 1 with each pixel doubled where bitmaps and
  // rectangles are drawn: the background's corner and a lane view's pixel.
  ASSERT_EQ(two.width, 1280);
  ASSERT_EQ(one.width, 640);
  for (auto [x, y] : {std::pair<int, int>{2, 2}, {100, 130}, {40, 100}, {500, 300}})
    for (int dy = 0; dy < 2; dy++)
      for (int dx = 0; dx < 2; dx++)
        EXPECT_EQ(two.at(2 * x + dx, 2 * y + dy), one.at(x, y)) << x << "," << y;
}

}  // namespace
