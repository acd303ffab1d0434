// The state chunk (whole bank or one program) and copyProgram, through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/plugin/plugin_test_support.h"

namespace {

using tm1test::Bytes;
using tm1test::programIn;

class Chunk : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.load(tm1test::modulePath())) << host.error(); }

  void setProgram(int program) const { host.dispatch(effSetProgram, 0, program); }
  void setProgramName(const char* name) const {
    char text[64];
    std::snprintf(text, sizeof text, "%s", name);
    host.dispatch(effSetProgramName, 0, 0, text);
  }
  // Gives program p a name, parameter values and pattern bytes of its own.
  void makeDistinct(int p) const {
    setProgram(p);
    char name[32];
    std::snprintf(name, sizeof name, "Program %d", p);
    setProgramName(name);
    for (int i = 0; i < 8; ++i) host.setParameter(i, (p * 8 + i) / 128.0f);
  }
  // A program chunk (isPreset) or the bank, copied out of the effect.
  Bytes take(bool isPreset) const {
    void* data = nullptr;
    VstIntPtr size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
  }
  VstIntPtr give(Bytes bytes, bool isPreset, VstIntPtr size = -1) const {
    // A size of -1 stands for the size of bytes.
    return host.dispatch(effSetChunk, isPreset ? 1 : 0,
                         size < 0 ? static_cast<VstIntPtr>(bytes.size()) : size, bytes.data());
  }

  tm1test::TempDataFolder data;
  PluginHost host;
};

// Writes a recognisable pattern into the lanes of a program inside a bank or program copy.
void markPatterns(ProgramRecord& program, float seed) {
  for (int p = 0; p < kNumPatterns; ++p) {
    program.patterns[p].stepKind = p % 2;
    program.patterns[p].stepCount = static_cast<uint8_t>(1 + p);
    program.patterns[p].subdivisions = static_cast<uint8_t>(p % 4);
    program.patterns[p].nextLink = static_cast<uint8_t>((p + 1) % 17);
    for (int lane = 0; lane < kNumLanes; ++lane)
      for (int k = 0; k < kLaneTicks; ++k)
        program.patterns[p].lanes[lane][k] = std::fmod(seed + 0.001f * (k + lane + p), 1.0f);
  }
}

TEST_F(Chunk, SizesAndLifetime) {
  void* bank = nullptr;
  void* program = nullptr;
  EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, &bank), 1772032);
  setProgram(5);
  EXPECT_EQ(host.dispatch(effGetChunk, 1, 0, &program), 110752);
  // The program chunk is the current program's record inside the same copy.
  EXPECT_EQ(static_cast<unsigned char*>(program), static_cast<unsigned char*>(bank) + 5 * 110752);
  EXPECT_EQ(std::string(static_cast<ProgramRecord*>(program)->name), "Basic");
  EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(Chunk, BankRoundTripRestoresEveryProgramAndReselects) {
  for (int p = 0; p < 16; ++p) makeDistinct(p);
  Bytes saved = take(false);
  for (int p = 0; p < 16; ++p) markPatterns(reinterpret_cast<ProgramRecord*>(saved.data())[p], p * 0.05f);
  ASSERT_EQ(give(saved, false), 1);  // patterns now in the effect too
  saved = take(false);

  setProgram(7);
  for (int p = 0; p < 16; ++p) {
    setProgram(p);
    setProgramName("changed");
    host.setParameter(1, 0.0f);
  }
  setProgram(7);
  ASSERT_NE(take(false), saved);

  EXPECT_EQ(give(saved, false), 1);
  EXPECT_EQ(take(false), saved);
  // Still program 7, and its restored values are the ones the effect now shows.
  EXPECT_EQ(host.dispatch(effGetProgram), 7);
  EXPECT_EQ(host.getString(effGetProgramName), "Program 7");
  EXPECT_EQ(host.getParameter(1), (7 * 8 + 1) / 128.0f);
}

TEST_F(Chunk, ProgramTakenInFiveLandsInTwo) {
  makeDistinct(5);
  Bytes five = take(true);
  markPatterns(*reinterpret_cast<ProgramRecord*>(five.data()), 0.3f);
  const Bytes before = take(false);

  setProgram(2);
  EXPECT_EQ(give(five, true), 1);
  EXPECT_EQ(host.dispatch(effGetProgram), 2);
  EXPECT_EQ(host.getString(effGetProgramName), "Program 5");
  EXPECT_EQ(host.getParameter(3), (5 * 8 + 3) / 128.0f);

  const Bytes after = take(false);
  for (int p = 0; p < 16; ++p) {
    const ProgramRecord& expected =
        p == 2 ? *reinterpret_cast<const ProgramRecord*>(five.data()) : programIn(before, p);
    EXPECT_EQ(std::memcmp(&programIn(after, p), &expected, sizeof(ProgramRecord)), 0) << p;
  }
}

TEST_F(Chunk, WrongSizesChangeNothing) {
  makeDistinct(4);
  Bytes bank = take(false);
  for (int p = 0; p < 16; ++p) markPatterns(reinterpret_cast<ProgramRecord*>(bank.data())[p], 0.7f);
  bank.resize(1772033 + 16);  // room for every size tried
  const Bytes before = take(false);

  const struct {
    bool isPreset;
    VstIntPtr size;
  } cases[] = {{true, 110751}, {true, 110753}, {true, 1772032}, {true, 0},
               {false, 1772031}, {false, 1772033}, {false, 110752}, {false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(give(bank, c.isPreset, c.size), 0) << c.isPreset << " " << c.size;
    EXPECT_EQ(take(false), before) << c.isPreset << " " << c.size;
  }
  EXPECT_EQ(host.dispatch(effSetChunk, 0, 1772032, nullptr), 0);
  EXPECT_EQ(host.getString(effGetProgramName), "Program 4");
}

// Records that the editor never writes come back in the shape the engine and editor rely on;
// everything else in them is kept as it was.
TEST_F(Chunk, OddRecordsAreBroughtIntoShape) {
  Bytes bank = take(false);
  ProgramRecord& odd = reinterpret_cast<ProgramRecord*>(bank.data())[0];
  for (char& c : odd.name) c = 'x';  // no terminator
  odd.values[0] = std::numeric_limits<float>::quiet_NaN();
  odd.values[5] = 3.0f;
  odd.values[6] = -std::numeric_limits<float>::infinity();
  odd.patterns[0].stepKind = 7;
  odd.patterns[1].stepCount = 0;
  odd.patterns[2].nextLink = 17;
  odd.patterns[3].nextLink = 16;  // the last pattern: kept
  odd.patterns[3].stepCount = 255;  // kept: the length is capped at one bar
  odd.patterns[4].subdivisions = 200;  // kept: only the editor reads it
  odd.patterns[5].lanes[0][10] = std::numeric_limits<float>::quiet_NaN();
  odd.patterns[5].lanes[0][11] = 5.0f;
  odd.patterns[5].lanes[0][12] = -1.0f;
  odd.patterns[5].lanes[0][13] = 0.25f;
  odd.patterns[5].lanes[1][0] = std::numeric_limits<float>::infinity();
  odd.patterns[5].lanes[2][0] = 0.5f;

  ASSERT_EQ(give(bank, false), 1);
  const Bytes now = take(false);
  const ProgramRecord& p = programIn(now, 0);
  EXPECT_EQ(std::string(p.name, 63), std::string(63, 'x'));
  EXPECT_EQ(p.name[63], 0);
  EXPECT_EQ(host.getString(effGetProgramName), std::string(23, 'x'));
  EXPECT_EQ(p.values[0], 0.0f);
  EXPECT_EQ(p.values[5], 1.0f);
  EXPECT_EQ(p.values[6], 0.0f);
  EXPECT_EQ(host.getString(effGetParamDisplay, 0), "A");
  EXPECT_EQ(host.getString(effGetParamDisplay, 5), "+6.02");
  EXPECT_EQ(p.patterns[0].stepKind, 0);
  EXPECT_EQ(p.patterns[1].stepCount, 1);
  EXPECT_EQ(p.patterns[2].nextLink, 0);
  EXPECT_EQ(p.patterns[3].nextLink, 16);
  EXPECT_EQ(p.patterns[3].stepCount, 255);
  EXPECT_EQ(p.patterns[4].subdivisions, 200);
  EXPECT_EQ(p.patterns[5].lanes[0][10], 0.0f);
  EXPECT_EQ(p.patterns[5].lanes[0][11], 1.0f);  // the gate opens fully at most
  EXPECT_EQ(p.patterns[5].lanes[0][12], 0.0f);
  EXPECT_EQ(p.patterns[5].lanes[0][13], 0.25f);
  EXPECT_EQ(p.patterns[5].lanes[1][0], 0.0f);
  EXPECT_EQ(p.patterns[5].lanes[2][0], 0.5f);
  // The untouched programs are exactly as given.
  for (int q = 1; q < 16; ++q)
    EXPECT_EQ(std::memcmp(&programIn(now, q), &programIn(bank, q), sizeof(ProgramRecord)), 0);
}

TEST_F(Chunk, CopyProgram) {
  makeDistinct(3);
  Bytes bank = take(false);
  markPatterns(reinterpret_cast<ProgramRecord*>(bank.data())[3], 0.9f);
  ASSERT_EQ(give(bank, false), 1);
  setProgram(3);
  const Bytes before = take(false);

  EXPECT_EQ(host.dispatch(effCopyProgram, 3), 1);  // onto itself: unchanged
  EXPECT_EQ(take(false), before);
  EXPECT_EQ(host.dispatch(effCopyProgram, 16), 0);
  EXPECT_EQ(host.dispatch(effCopyProgram, -1), 0);
  EXPECT_EQ(take(false), before);

  EXPECT_EQ(host.dispatch(effCopyProgram, 9), 1);
  const Bytes after = take(false);
  for (int p = 0; p < 16; ++p) {
    const ProgramRecord& expected = programIn(before, p == 9 ? 3 : p);
    EXPECT_EQ(std::memcmp(&programIn(after, p), &expected, sizeof(ProgramRecord)), 0) << p;
  }
  EXPECT_EQ(host.dispatch(effGetProgram), 3);  // the current program stays
  char name[256] = {};
  host.dispatch(effGetProgramNameIndexed, 9, 0, name);
  EXPECT_STREQ(name, "Program 3");
}

}  // namespace
