// Parameter texts, program selection and names, through the dispatcher and the record's entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/plugin/plugin_test_support.h"

namespace {

// Drives the loaded module through the dispatcher and the record's parameter entries, checking
// display texts, stored values, program switching and program names. Each test starts from a newly
// loaded effect, so changes made in one do not reach the next. Values go in through setParameter
// and are read back both as numbers and as text. Names are read back through the dispatcher and,
// where the full stored length matters, from the saved bank chunk.
class Effect : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.load(tm1test::modulePath())) << host.error(); }
  std::string display(int index) const { return host.getString(effGetParamDisplay, index); }
  std::string programName() const { return host.getString(effGetProgramName); }
  // The program number travels in the value argument; the index argument stays 0.
  void setProgram(int program) const { host.dispatch(effSetProgram, 0, program); }
  void setProgramName(const std::string& name) const {
    // The dispatcher takes a mutable pointer, hence the copy. For an empty name the address of the
    // first element is that of the terminator, so the effect still receives a valid empty string.
    std::string copy = name;
    host.dispatch(effSetProgramName, 0, 0, &copy[0]);
  }
  // effGetProgramNameIndexed into a zeroed buffer; the answer and the text.
  std::pair<VstIntPtr, std::string> indexedName(int index, int category = -1) const {
    // Zeroed so that the text reads as empty if a refused index writes nothing.
    char text[256] = {};
    VstIntPtr answer = host.dispatch(effGetProgramNameIndexed, index, category, text);
    return {answer, text};
  }

  tm1test::TempDataFolder data;  // empty: no default bank
  PluginHost host;
};

TEST_F(Effect, FreshProgramShowsTheDefaults) {
  // The level texts fit a gain of twice the value: 0.25 gives 0.5, which is -6.02 dB, and 0.5
  // gives 1, which is 0 dB.
  const struct {
    const char *name, *label, *display;
    float value;
  } expected[8] = {
      {"Pattern", "PTN", "A", 0.0f},       {"Dry/Wet 1", "%", "25/75", 0.75f},
      {"SwingAmt", "%", "50.0%", 0.5f},    {"SwingUnit", "Unit", "QUARTER", 0.0f},
      {"PtnChangeSnap", "Snap", "OFF", 0}, {"DryLvl", "dB", "-6.02", 0.25f},
      {"WetLvl", "dB", "+0.00", 0.5f},     {"Transport", "", "Play", 1.0f},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host.getString(effGetParamName, i), expected[i].name);
    EXPECT_EQ(host.getString(effGetParamLabel, i), expected[i].label);
    EXPECT_EQ(display(i), expected[i].display);
    EXPECT_EQ(host.getParameter(i), expected[i].value);
  }
  EXPECT_EQ(programName(), "Basic");
  for (int p = 0; p < 16; ++p) EXPECT_EQ(indexedName(p).second, "Basic");
  EXPECT_EQ(host.dispatch(effGetProgram), 0);
}

TEST_F(Effect, DisplayTexts) {
  // The pairs sit on either side of the rounding steps. Pattern follows trunc(value * 15 + 0.5),
  // so 0.03 gives 0.95 and A, while 0.0667 gives 1.5 and B. Snap fits the same rule with 3: 0.16
  // gives 0.98 and OFF, 0.17 gives 1.01 and Pattern.
  const struct {
    int index;
    float value;
    const char* text;
  } cases[] = {
      {0, 1.0f, "P"},          {0, 0.03f, "A"},          {0, 0.0667f, "B"},
      {0, 0.5f, "I"},          // trunc(7.5 + 0.5) = 8
      {1, 0.0f, "100/0"},      {1, 1.0f, "0/100"},       {1, 0.333f, "67/33"},
      {1, 0.006f, "99/1"},
      {2, 0.0f, "10.0%"},      {2, 1.0f, "90.0%"},
      {3, 0.5f, "OCTAVE"},     {3, 0.49f, "QUARTER"},
      {4, 0.17f, "Pattern"},   {4, 0.16f, "OFF"},        {4, 0.5f, "Quarter"},
      {4, 0.84f, "Octave"},    {4, 1.0f, "Octave"},
      {5, 0.00005f, "-inf."},  {5, 0.0001f, "-73.98"},   {5, 0.0f, "-inf."},
      {5, 1.0f, "+6.02"},      {6, 0.5f, "+0.00"},       {6, 0.00009f, "-inf."},
      {7, 0.5f, "Play"},       {7, 0.49f, "Stop"},       {7, 0.0f, "Stop"},
  };
  for (const auto& c : cases) {
    host.setParameter(c.index, c.value);
    EXPECT_EQ(display(c.index), c.text) << "index " << c.index << " value " << c.value;
    // The getter returns the value as set, not the step it displays as: 0.03 stays 0.03 although
    // the text is A.
    EXPECT_EQ(host.getParameter(c.index), c.value);
  }
}

TEST_F(Effect, UnknownIndicesAndOddValues) {
  for (int index : {-1, 8, 1000}) {
    // A nonzero value, so that reading back 0 shows it was not stored.
    host.setParameter(index, 0.3f);
    EXPECT_EQ(host.getParameter(index), 0.0f);
    EXPECT_EQ(host.getString(effGetParamName, index), "");
    EXPECT_EQ(host.getString(effGetParamLabel, index), "");
    EXPECT_EQ(display(index), "");
  }
  for (int i = 0; i < 8; ++i) EXPECT_NE(display(i), "") << "unknown index changed " << i;

  // Values outside 0..1 are held at the nearest end of the range, a NaN at 0, so that no
  // display or engine value is computed from them.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Order matters for index 4: the NaN follows a stored 1, so an effect that merely ignored it
  // would still show Octave instead of OFF.
  const struct {
    int index;
    float value, stored;
    const char* text;
  } cases[] = {
      {0, 7.0f, 1.0f, "P"},        {0, -3.0f, 0.0f, "A"},        {0, nan, 0.0f, "A"},
      {1, 1e30f, 1.0f, "0/100"},   {4, 5.0f, 1.0f, "Octave"},    {4, nan, 0.0f, "OFF"},
      {5, nan, 0.0f, "-inf."},     {6, 1e30f, 1.0f, "+6.02"},    {2, -1.0f, 0.0f, "10.0%"},
  };
  for (const auto& c : cases) {
    host.setParameter(c.index, c.value);
    // A NaN compares unequal to everything, so this also fails if one was stored.
    EXPECT_EQ(host.getParameter(c.index), c.stored) << c.index << " " << c.value;
    EXPECT_EQ(display(c.index), c.text) << c.index << " " << c.value;
  }
}

TEST_F(Effect, ProgramSelectionKeepsValuesPerProgram) {
  setProgram(5);
  EXPECT_EQ(host.dispatch(effGetProgram), 5);
  host.setParameter(1, 0.2f);
  setProgramName("Five");

  setProgram(2);
  EXPECT_EQ(host.dispatch(effGetProgram), 2);
  EXPECT_EQ(host.getParameter(1), 0.75f);
  EXPECT_EQ(programName(), "Basic");

  // A refused number leaves program 2 selected; clamping would have moved to 15 or 0.
  for (int refused : {16, -1, 1000}) {
    setProgram(refused);
    EXPECT_EQ(host.dispatch(effGetProgram), 2) << refused;
  }
  // Returning to program 5 shows that its value and name survived the visit to program 2.
  setProgram(5);
  EXPECT_EQ(host.getParameter(1), 0.2f);
  EXPECT_EQ(display(1), "80/20");
  EXPECT_EQ(programName(), "Five");
}

TEST_F(Effect, ProgramNamesAreCutToTheHostLimit) {
  const std::string long63(63, 'n');
  // The digits mark where the cut falls: 63 characters end in 012.
  const std::string name70 = std::string(60, 'a') + "0123456789";

  setProgram(3);
  setProgramName(long63);
  // The host gets 23 characters and the terminator.
  EXPECT_EQ(programName(), long63.substr(0, 23));
  EXPECT_EQ(indexedName(3), std::make_pair(VstIntPtr(1), long63.substr(0, 23)));
  // The stored name keeps all 63 characters.
  tm1test::Bytes bank = tm1test::bankOf(host);
  EXPECT_EQ(std::string(tm1test::programIn(bank, 3).name), long63);

  setProgramName(name70);  // more than 63: cut there
  // The bank is a copy taken at the time of the call, so it has to be fetched again after a
  // rename.
  bank = tm1test::bankOf(host);
  EXPECT_EQ(std::string(tm1test::programIn(bank, 3).name), name70.substr(0, 63));

  // An empty name is accepted as it is and does not fall back to Basic.
  setProgramName("");
  EXPECT_EQ(programName(), "");
  setProgramName("Short");
  EXPECT_EQ(indexedName(3, 7).second, "Short");  // the category does not matter
  EXPECT_EQ(indexedName(4).second, "Basic");
  EXPECT_EQ(indexedName(16).first, 0);
  EXPECT_EQ(indexedName(-1).first, 0);
}

}  // namespace
