// The shipped default bank as a host meets it: the plug-in loaded through its entry finds it in
// its data folder without a message, and every program's pattern A gates a steady signal exactly
// as its text draws it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/vst/fxbank.h"
#include "tests/tools/tools_test_support.h"
#include "tools/tm1-bank/bank_text.h"

namespace {

using namespace tm1tools;

class ShippedBank : public ToolRunTest {
 protected:
  void SetUp() override {
    ToolRunTest::SetUp();
    programs = std::make_unique<ProgramRecord[]>(kNumPrograms);
    banktext::ParseError error;
    ASSERT_TRUE(banktext::parseBankText(readFile(defaultBankText()), programs.get(), error))
        << defaultBankText() << ":" << error.line << ": " << error.message;
    // A data folder of the machine-wide layout holding the built bank and the skins, the only
    // one searched.
    writeFile(makeFolder("data/Vantrel/TM1/Presets") + "/default.fxb",
              readFile(builtDefaultBank()));
    copyShippedSkins(path("data/Vantrel/TM1/Skins"));
    env = {{"XDG_DATA_DIRS", path("data")}};
  }

  std::unique_ptr<ProgramRecord[]> programs;
  std::map<std::string, std::string> env;
};

TEST_F(ShippedBank, IsTheBuiltTextAndLoadsWithoutAMessage) {
  // The built file is the text's bank as a chunk bank.
  const std::string file = readFile(builtDefaultBank());
  ASSERT_EQ(file.size(), static_cast<size_t>(fxbank::kChunkOffset + kBankSize));
  EXPECT_EQ(file.compare(0, 4, "CcnK"), 0);
  EXPECT_EQ(file.compare(8, 4, "FBCh"), 0);
  EXPECT_EQ(file.compare(16, 4, "qtm1"), 0);
  EXPECT_EQ(std::memcmp(file.data() + fxbank::kChunkOffset, programs.get(), kBankSize), 0)
      << "build/TM1/Presets/default.fxb is not presets/default.tm1bank";

  const RunResult info = run(renderBinary(), {"--plugin", pluginModule(), "--info"}, env);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.err, "");
  for (int p = 0; p < kNumPrograms; ++p) {
    const std::string name = programs[p].name;
    EXPECT_NE(name, "Basic");
    EXPECT_LT(name.size(), 24u) << "hosts show program names of at most 23 characters: " << name;
    EXPECT_NE(info.out.find("  " + name + "\n"), std::string::npos) << name;
  }
}

TEST_F(ShippedBank, EveryProgramsPatternAGatesAsItIsDrawn) {
  // Pattern A of each program played fully wet at 0 dB, straight and without snapping, on a DC
  // input of 0.5: the output is half the lane's level, cell by cell.
  constexpr double kFramesPerTick = 48000.0 * 60.0 / (120.0 * kTicksPerQuarter);
  for (int p = 0; p < kNumPrograms; ++p) {
    SCOPED_TRACE(programs[p].name);
    const std::string out = path("program.wav");
    const RunResult result = run(renderBinary(), {"--plugin",  pluginModule(),
                                                  "--program", std::to_string(p + 1),
                                                  "--param",   "0=0",
                                                  "--param",   "1=1",
                                                  "--param",   "2=0.5",
                                                  "--param",   "4=0",
                                                  "--param",   "6=0.5",
                                                  "--signal",  "dc",
                                                  "--bars",    "1",
                                                  "--tempo",   "120",
                                                  "--rate",    "48000",
                                                  "--out",     out},
                                 env);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const Audio audio = readAudio(out);
    ASSERT_EQ(audio.frames(), 96000);

    const PatternRecord& a = programs[p].patterns[0];
    const int stepTicks = a.stepKind == 1 ? 48 : 72;
    const int length = std::min(stepTicks * a.stepCount, kLaneTicks);
    const int cells = (a.subdivisions + 1) * (a.stepKind == 1 ? 12 : 8);
    float loudest = 0, quietest = 1;
    for (int cell = 0; cell < cells && kLaneTicks * cell / cells < length; ++cell) {
      const int first = kLaneTicks * cell / cells,
                end = std::min(kLaneTicks * (cell + 1) / cells, length);
      double expected = 0, measured = 0;
      for (int tick = first; tick < end; ++tick) expected += 0.5 * a.lanes[0][tick];
      expected /= end - first;
      const long from = std::lround(first * kFramesPerTick), to = std::lround(end * kFramesPerTick);
      for (long frame = from; frame < to; ++frame) {
        measured += audio.at(frame, 0);
        EXPECT_EQ(audio.at(frame, 0), audio.at(frame, 1));
        loudest = std::max(loudest, audio.at(frame, 0));
        quietest = std::min(quietest, audio.at(frame, 0));
      }
      measured /= to - from;
      EXPECT_NEAR(measured, expected, 0.02) << "cell " << cell;
    }
    EXPECT_GT(loudest, 0.4f) << "the gate never opens";
    EXPECT_LT(quietest, 0.05f) << "the gate never closes";
  }
}

// The build folder is laid out as an install: build/Tidemill1.so finds the bank beside it with
// no data folder at all, and its programs are numbered and named as the README's examples use
// them: program 9 is "Chain A-B-C-B", the report of the README's swing example shows the gate.
TEST_F(ShippedBank, TheBuildsModuleFindsItsBankBesideIt) {
  const std::map<std::string, std::string> noData = {{"XDG_DATA_DIRS", makeFolder("no-data")}};
  const RunResult info =
      run(renderBinary(), {"--plugin", pluginModule(), "--program", "9", "--info"}, noData);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.err, "");
  EXPECT_NE(info.out.find("(current 9)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("      9  Chain A-B-C-B\n"), std::string::npos) << info.out;

  const RunResult report = run(renderBinary(), {"--plugin", pluginModule(), "--program",
                                                "Shuffle Eighths", "--signal", "tone", "--bars",
                                                "2", "--report"},
                               noData);
  ASSERT_EQ(report.status, 0) << report.err;
  // Some sixteenths fully open, others partly closed: not the flat line of "Basic" programs.
  size_t rows = 0, open = 0;
  for (size_t at = 0; (at = report.out.find(" open ", at)) != std::string::npos; ++at, ++rows)
    if (report.out.compare(at, 10, " open 100%") == 0) ++open;
  EXPECT_EQ(rows, 32u) << report.out;
  EXPECT_GT(open, 0u) << report.out;
  EXPECT_LT(open, rows) << report.out;
}

}  // namespace
