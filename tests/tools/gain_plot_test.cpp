// The gain plot: what each picture column gathers from the blocks of a render, and the picture
// tm1-render writes with it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/tools_test_support.h"
#include "tools/tm1-render/plot.h"

namespace {

using namespace tm1tools;

// 1000 frames over 10 columns, a quarter note every 100 frames, in blocks of 250 frames whose
// outputs are the inputs times gain(frame), computed in place as a host may ask.
std::vector<GainPlot::Column> plotOf(float (*input)(long), float (*gain)(long),
                                     bool loopAt500 = false) {
  GainPlot plot(1000, 10);
  std::vector<float> left(250), right(250);
  float* channels[2] = {left.data(), right.data()};
  for (long start = 0; start < 1000; start += 250) {
    for (long i = 0; i < 250; ++i) left[i] = right[i] = input(start + i);
    plot.addInput(channels, 2, 250);
    for (long i = 0; i < 250; ++i) left[i] = right[i] = left[i] * gain(start + i);
    const double ppq = loopAt500 && start >= 500 ? (start - 500) * 0.01 : start * 0.01;
    plot.addOutput(channels, 2, 250, {{0, 250, ppq}}, 0.01);
  }
  return plot.columns();
}

TEST(GainPlot, ColumnsHoldLevelsGainAndTheSongsLines) {
  const auto columns =
      plotOf([](long) { return 0.5f; }, [](long f) { return f < 500 ? 0.0f : 0.8f; });
  ASSERT_EQ(columns.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(columns[i].inputPeak, 0.5f);
    EXPECT_FLOAT_EQ(columns[i].outputPeak, i < 5 ? 0.0f : 0.4f);
    ASSERT_TRUE(columns[i].gainKnown());
    EXPECT_NEAR(columns[i].gain(), i < 5 ? 0.0 : 0.8, 1e-6);
    // A beat starts in every column, a bar in every fourth.
    EXPECT_EQ(columns[i].line, i % 4 == 0 ? 2 : 1);
    if (i % 4 == 0) {
      EXPECT_EQ(columns[i].bar, i / 4 + 1);
    }
  }
}

TEST(GainPlot, SilenceHasNoGainAndALoopStartsItsBarAgain) {
  const auto columns = plotOf([](long f) { return f < 300 ? 0.0f : (f % 2 ? 0.25f : -0.25f); },
                              [](long) { return 0.5f; }, true);
  EXPECT_FALSE(columns[0].gainKnown());
  EXPECT_FALSE(columns[2].gainKnown());
  EXPECT_NEAR(columns[3].gain(), 0.5, 1e-6);  // a sign-changing input measures the same gain
  EXPECT_FLOAT_EQ(columns[3].outputPeak, 0.125f);
  EXPECT_EQ(columns[5].line, 2);  // the loop back to quarter 0 is bar 1 again
  EXPECT_EQ(columns[5].bar, 1);
  EXPECT_EQ(columns[6].line, 1);
}

class PlotRun : public ToolRunTest {};

TEST_F(PlotRun, TheRenderWritesAPictureOrSaysWhyNot) {
  const std::string picture = path("gain.png");
  const RunResult drawn =
      run(renderBinary(),
          {"--plugin", pluginModule(), "--signal", "tone", "--bars", "1", "--plot", picture},
          {{"XDG_DATA_DIRS", makeFolder("no-data")}});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string png = readFile(picture);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(png.compare(16, 8, std::string("\0\0\x05\x00\0\0\x02\x30", 8)), 0) << "1280 x 560";

  const RunResult refused =
      run(renderBinary(), {"--plugin", pluginModule(), "--signal", "tone", "--bars", "1", "--plot",
                           path("no-folder/gain.png")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot write the plot"), std::string::npos) << refused.err;
}

}  // namespace
