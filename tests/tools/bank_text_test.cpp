// The bank text: parameters by their meaning, lanes as cells or tick runs, whole banks printed and
// read back to the same bytes, and the line and reason of every kind of fault.
#include "tools/tm1-bank/bank_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "tools/tm1-bank/lane_text.h"
#include "tools/tm1-bank/parameter_text.h"

namespace {

using Programs = std::unique_ptr<ProgramRecord[]>;

// Hands out a whole bank on the heap: 16 programs, each with 16 patterns of three 576-tick float
// lanes, come to about 1.7 MB. make_unique zeroes the records before setDefaultProgram fills them,
// so two fresh banks can be compared with memcmp.
Programs newBank() {
  Programs programs = std::make_unique<ProgramRecord[]>(kNumPrograms);
  for (int i = 0; i < kNumPrograms; ++i) setDefaultProgram(programs[i]);
  return programs;
}

// Parses into a default bank, so parts the text leaves out can be compared with a plain newBank().
// A parse failure is reported through EXPECT, as ASSERT cannot be used in a function that returns
// a value; the bank is returned even then, and the caller's own checks go on.
Programs parsed(const std::string& text) {
  Programs programs = newBank();
  banktext::ParseError error;
  EXPECT_TRUE(banktext::parseBankText(text, programs.get(), error))
      << "line " << error.line << ": " << error.message;
  return programs;
}

TEST(ParameterText, MeaningsGiveTheStoredValues) {
  // The stored scales behind the table: a pattern letter is its index in steps of 1/15, Dry/Wet
  // stores the wet share, and a snap choice is a multiple of 1/3. Swing maps 10% to 90% onto 0 to
  // 1, so 50% gives (50 - 10) / 80 = 0.5. A level stores half its gain: 0 dB is gain 1 and gives
  // 0.5, -6.0206 dB is gain 0.5 and gives 0.25.
  struct Case {
    int index;
    const char* text;
    float value;
  } cases[] = {
      {kPattern, "A", 0.0f},
      {kPattern, "e", 4 * 0.06666667f},
      {kPattern, "P", 15 * 0.06666667f},
      {kDryWet, "25/75", 0.75f},
      {kDryWet, "0/100", 1.0f},
      {kDryWet, "37.5/62.5", 0.625f},
      {kSwingAmt, "50%", 0.5f},
      {kSwingAmt, "90", 1.0f},
      {kSwingAmt, "10.0%", 0.0f},
      {kSwingUnit, "QUARTER", 0.0f},
      {kSwingUnit, "octave", 1.0f},
      {kPtnChangeSnap, "OFF", 0.0f},
      {kPtnChangeSnap, "Pattern", static_cast<float>(1 / 3.0)},
      {kPtnChangeSnap, "quarter", static_cast<float>(2 / 3.0)},
      {kPtnChangeSnap, "Octave", 1.0f},
      {kDryLvl, "-inf", 0.0f},
      {kDryLvl, "+0.00 dB", 0.5f},
      {kWetLvl, "-6.0206", 0.25f},
      {kWetLvl, "+6.0206 dB", 1.0f},
      {kTransport, "Play", 1.0f},
      {kTransport, "stop", 0.0f},
      {kDryLvl, "raw 0.125", 0.125f},
  };
  for (const Case& c : cases) {
    // Starts outside the range of the expected values, so a parser that reports success without
    // storing anything is caught.
    float value = -1;
    std::string error;
    ASSERT_TRUE(banktext::parseParameter(c.index, c.text, value, error)) << c.text << ": " << error;
    // A tolerance is needed because decibel texts are rounded decimals and the pattern and snap
    // steps are not exact in binary.
    EXPECT_NEAR(value, c.value, 2e-6f) << c.text;
  }
}

TEST(ParameterText, EveryValueIsPrintedSoThatItReadsBackExactly) {
  // Canonical values print as meanings; values no meaning gives exactly print raw.
  struct Case {
    // Pattern 0.1 falls between B (0.0667) and C (0.1333), and Dry/Wet 1.5 lies past 0/100, so
    // neither has a meaning to print. -0.0f compares equal to 0 but has other bytes, so it must
    // not be printed as -inf.
    int index;
    float value;
    const char* text;
  } cases[] = {
      {kPattern, 3 * 0.06666667f, "D"}, {kPattern, 0.1f, "raw 0.1"},
      {kDryWet, 0.75f, "25/75"},        {kSwingAmt, 0.5f, "50.0%"},
      {kSwingUnit, 0.3f, "raw 0.3"},    {kPtnChangeSnap, 1.0f, "Octave"},
      {kDryLvl, 0.0f, "-inf"},          {kWetLvl, 0.5f, "+0.00 dB"},
      {kTransport, 0.0f, "Stop"},       {kDryWet, 1.5f, "raw 1.5"},
      {kDryLvl, -0.0f, "raw -0"},
  };
  for (const Case& c : cases) EXPECT_EQ(banktext::formatParameter(c.index, c.value), c.text);

  for (int index = 0; index < kNumParams; ++index) {
    // Includes values that rounding would swallow: 0.99999994f is the largest float below 1, and
    // as a swing it would round to 90.0%, which reads back as 1.
    for (float value : {0.0f, 0.25f, 0.1234567f, 0.75f, 0.99999994f, 1.0f, 3e-5f, 0.5f}) {
      const std::string text = banktext::formatParameter(index, value);
      float back = -1;
      std::string error;
      ASSERT_TRUE(banktext::parseParameter(index, text, back, error)) << text << ": " << error;
      // Compares bits, not numbers: a value that comes back merely close would change the bank's
      // bytes.
      EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0)
          << index << " " << value << " -> " << text;
    }
  }
}

TEST(LaneText, CellsFollowTheEditorsGrid) {
  // Left uninitialised on purpose of the checks below: a parse has to write each of the 576 ticks,
  // also those after the last cell given.
  float lane[kLaneTicks];
  std::string error;
  // Eighths with one subdivision: 16 cells of 36 ticks; cells not written stay closed.
  ASSERT_TRUE(banktext::parseLaneCells("X. 5>", 0, 1, lane, error)) << error;
  // The two numbers passed are the step kind (0 eighths, 1 triplets) and the subdivisions, which
  // add to the one cell a step has anyway. Eighths have 8 steps of 72 ticks, so one subdivision
  // gives cells of 36: X fills ticks 0 to 35, the dot 36 to 71, and 5 holds level 0.5 from 72 to
  // 107.
  EXPECT_EQ(lane[0], 1.0f);
  EXPECT_EQ(lane[35], 1.0f);
  EXPECT_EQ(lane[36], 0.0f);
  EXPECT_EQ(lane[72], 0.5f);
  EXPECT_EQ(lane[108], 1.0f);                // the decay starts open ...
  EXPECT_NEAR(lane[143], 1.0f / 36, 1e-6f);  // ... and ends one step above closed
  EXPECT_EQ(lane[144], 0.0f);
  EXPECT_EQ(lane[575], 0.0f);

  // Triplets without subdivision: 12 cells of 48 ticks; a rise ends fully open.
  ASSERT_TRUE(banktext::parseLaneCells("|.<|", 1, 0, lane, error)) << error;
  // The rise is the decay's counterpart: tick k of the cell gets (k + 1) / 48, so its first tick
  // is already one step above closed and its last is 1.
  EXPECT_EQ(lane[47], 0.0f);
  EXPECT_NEAR(lane[48], 1.0f / 48, 1e-6f);
  EXPECT_EQ(lane[95], 1.0f);

  // Five cells a step: 40 cells whose starts are cut to whole ticks (0, 14, 28, 43, ...).
  ASSERT_TRUE(banktext::parseLaneCells("...X", 0, 4, lane, error)) << error;
  // Cell i starts at i * 576 / 40 = 14.4 * i, cut down. Cell 3 starts at 43.2 and cell 4 at 57.6,
  // so X covers ticks 43 to 56: 14 ticks, while other cells get 15.
  EXPECT_EQ(lane[42], 0.0f);
  EXPECT_EQ(lane[43], 1.0f);
  EXPECT_EQ(lane[56], 1.0f);
  EXPECT_EQ(lane[57], 0.0f);

  ASSERT_TRUE(banktext::parseLaneTicks("1*10 0.25 0*5 0.5*2", lane, error)) << error;
  // The runs follow one another: ten ticks at 1 (0 to 9), one at 0.25 (10), five at 0 (11 to 15),
  // two at 0.5 (16 and 17). Ticks after the last run are closed.
  EXPECT_EQ(lane[9], 1.0f);
  EXPECT_EQ(lane[10], 0.25f);
  EXPECT_EQ(lane[16], 0.5f);
  EXPECT_EQ(lane[17], 0.5f);
  EXPECT_EQ(lane[18], 0.0f);
}

TEST(BankText, ABankReadsBackAsTheSameBytes) {
  Programs bank = newBank();
  // Every kind of content: meanings and raw values, cell and tick lanes, all three lanes, stored
  // header values the editor never writes, a name with quotes, escapes and 63 bytes.
  std::snprintf(bank[0].name, kProgramNameSize, "%s", "Say \"hi\" \\ \x01\xe9");
  // Fills 63 bytes and leaves the last one as the default record has it, for the terminator.
  std::memset(bank[1].name, 'n', kProgramNameSize - 1);
  // Clears the whole field, not just its first byte: the final memcmp covers the complete record,
  // so remains of the default name would count as a difference.
  std::memset(bank[2].name, 0, kProgramNameSize);
  unsigned state = 12345;
  // A small linear congruential generator with a fixed seed, so that a failure can be repeated.
  // The comma expression first advances the state and then returns 16 bits from above the lowest
  // eight, which in such generators repeat after short periods.
  auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xffff; };
  for (int p = 0; p < kNumPrograms; ++p) {
    ProgramRecord& program = bank[p];
    for (int i = 0; i < kNumParams; ++i)
      program.values[i] = static_cast<float>(next() % 1001) / 1000.0f;
    // Touches every third pattern (0, 3, 6, 9, 12, 15). Those between keep their defaults, so the
    // round trip also covers patterns the text need not mention.
    for (int n = 0; n < kNumPatterns; n += 3) {
      PatternRecord& pattern = program.patterns[n];
      // Patterns 9, 12, 6 and 3 each get one header byte outside the usual range, so a fault in
      // one field is not hidden by another.
      pattern.stepKind = static_cast<uint8_t>(n == 9 ? 7 : n % 2);
      pattern.stepCount = static_cast<uint8_t>(n == 12 ? 0 : 1 + next() % 12);
      pattern.subdivisions = static_cast<uint8_t>(n == 6 ? 100 : next() % 4);
      pattern.nextLink = static_cast<uint8_t>(n == 3 ? 200 : next() % 17);
      for (int tick = 0; tick < kLaneTicks; ++tick) {
        pattern.lanes[0][tick] = (tick / 36) % 3 == 0 ? 1.0f : 0.0f;     // cells on most grids
        pattern.lanes[1][tick] = static_cast<float>(next() % 7) / 6.0f;  // tick runs
      }
      // A single odd tick in a lane that is otherwise at its default.
      pattern.lanes[2][5] = 0.3f;
    }
  }
  const std::string text = banktext::printBankText(bank.get());
  Programs back = parsed(text);
  for (int p = 0; p < kNumPrograms; ++p)
    EXPECT_EQ(std::memcmp(&bank[p], &back[p], sizeof(ProgramRecord)), 0) << "program " << p + 1;
  // Printing the bank that was read gives the same text again, so the printed form is stable as
  // well as the bytes.
  EXPECT_EQ(banktext::printBankText(back.get()), text);
  // Makes sure the data really reached both lane forms and the raw link number; the round trip
  // alone would also pass if each lane were printed as ticks.
  EXPECT_NE(text.find("lane0 = "), std::string::npos);
  EXPECT_NE(text.find("lane1 ticks = "), std::string::npos);
  EXPECT_NE(text.find("next=200"), std::string::npos);
}

TEST(BankText, LeftOutPartsKeepTheirDefaults) {
  Programs bank = parsed(
      "# a comment line\n"
      "program 1 \"One # not a comment\"   # a comment after the name\n"
      "  swingamt = 75%\n"
      "  pattern C kind=triplets steps=12\n"
      "    lane0 = X..X\n"
      "program 2 \"Two\"\r\n");
  Programs plain = newBank();
  EXPECT_STREQ(bank[0].name, "One # not a comment");
  // (75 - 10) / 80 = 0.8125, which a float holds exactly, so no tolerance is needed. The name was
  // written in lower case: case does not matter.
  EXPECT_EQ(bank[0].values[kSwingAmt], 0.8125f);
  EXPECT_EQ(bank[0].values[kDryWet], plain[0].values[kDryWet]);
  const PatternRecord& c = bank[0].patterns[2];
  EXPECT_EQ(c.stepKind, 1);
  EXPECT_EQ(c.stepCount, 12);
  EXPECT_EQ(c.subdivisions, 1);  // the default grid: two cells a step
  EXPECT_EQ(c.lanes[0][0], 1.0f);
  // Triplet steps are 48 ticks, so two cells a step are 24 each: X..X opens ticks 0 to 23 and 72
  // to 95.
  EXPECT_EQ(c.lanes[0][24], 0.0f);
  EXPECT_EQ(c.lanes[0][72], 1.0f);
  EXPECT_STREQ(bank[1].name, "Two");
  EXPECT_EQ(std::memcmp(&bank[0].patterns[0], &plain[0].patterns[0], sizeof(PatternRecord)), 0);
  for (int p = 2; p < kNumPrograms; ++p)
    EXPECT_EQ(std::memcmp(&bank[p], &plain[p], sizeof(ProgramRecord)), 0) << p;
}

TEST(BankText, FaultsNameTheirLine) {
  // Lines count from 1 and blank lines count too. Some limits are hit by the smallest margin:
  // X.X.X.X.X is 9 cells on a grid of 8, and 1*500 0*77 is 577 ticks. With subdivisions=99 a
  // 72-tick step would need 100 cells, less than a tick each. 1e39 and -4e38 are beyond the
  // largest finite float.
  struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"Dry/Wet = 0/100\n", 1, "a parameter before the first 'program' line"},
      {"program 2 \"x\"\n", 1, "program 2 where program 1 comes next"},
      {"program 1 \"a\"\nprogram 3 \"b\"\n", 2, "program 3 where program 2 comes next"},
      {"program 17 \"x\"\n", 1, "N from 1 to 16"},
      {"program 1 x\n", 1, "name must follow in double quotes"},
      {"program 1 \"open\n", 1, "no closing quote"},
      {"program 1 \"a\" b\n", 1, "unexpected text after the program's name"},
      {"program 1 \"\\q\"\n", 1, "'\\' is followed by"},
      {"program 1 \"0123456789012345678901234567890123456789012345678901234567890123\"\n", 1,
       "64 bytes long; at most 63 fit"},
      {"program 1 \"a\"\n\n  Swing = 50%\n", 3, "'Swing' is no parameter"},
      {"program 1 \"a\"\n  SwingAmt = 95%\n", 2, "SwingAmt: '95%' is outside 10% to 90%"},
      {"program 1 \"a\"\n  SwingAmt = 50%\n  swingamt = 60%\n", 3, "SwingAmt is given twice"},
      {"program 1 \"a\"\n  Dry/Wet = 30/80\n", 2, "must add up to 100"},
      {"program 1 \"a\"\n  WetLvl = +7 dB\n", 2, "above +6.02 dB"},
      {"program 1 \"a\"\n  Pattern = Q\n", 2, "not a pattern letter A to P"},
      {"program 1 \"a\"\n  Transport = raw 1e39\n", 2, "'raw' takes a stored value"},
      {"program 1 \"a\"\n  just words\n", 2, "expected 'program N"},
      {"program 1 \"a\"\n  pattern Z\n", 2, "letter X from A to P"},
      {"program 1 \"a\"\n  pattern A steps=300\n", 2, "steps=300: a whole number from 0 to 255"},
      {"program 1 \"a\"\n  pattern A colour=red\n", 2, "a pattern takes kind="},
      {"program 1 \"a\"\n  pattern A kind=quavers\n", 2, "eighths, triplets"},
      {"program 1 \"a\"\n  pattern A next=2\n", 2, "next=2: a pattern letter A to P, or none"},
      {"program 1 \"a\"\n  pattern A steps=8 steps=4\n", 2, "steps= is given twice"},
      {"program 1 \"a\"\n  pattern A\n  pattern A\n", 3, "pattern A is given twice in program 1"},
      {"program 1 \"a\"\n  pattern A\n  DryLvl = -inf\n", 3, "parameters come before"},
      {"program 1 \"a\"\n  lane0 = X\n", 2, "lane0 outside a pattern"},
      {"program 1 \"a\"\n  pattern A\n  lane3 = X\n", 3, "a lane is lane0, lane1 or lane2"},
      {"program 1 \"a\"\n  pattern A\n  lane0 = X\n  lane0 = .\n", 4, "lane0 is given twice"},
      {"program 1 \"a\"\n  pattern A\n    lane0 = X.?\n", 3, "lane0: unknown cell symbol '?'"},
      {"program 1 \"a\"\n  pattern A subdivisions=0\n    lane0 = X.X.X.X.X\n", 3,
       "lane0: more cells than the 8 of this pattern's grid"},
      {"program 1 \"a\"\n  pattern A subdivisions=99\n    lane0 = X\n", 3,
       "write the lane as ticks"},
      {"program 1 \"a\"\n  pattern A\n    lane1 ticks = 1*500 0*77\n", 3,
       "more than the 576 ticks"},
      {"program 1 \"a\"\n  pattern A\n    lane1 ticks = -4e38\n", 3, "'-4e38' is not LEVEL"},
      {"program 1 \"a\"\n  pattern A\n    lane1 ticks = nan(0x3f800000)*4\n", 3,
       "'nan(0x3f800000)*4' is not LEVEL"},
      {"program 1 \"a\"\n  pattern A\n    lane1 ticks = 1*0\n", 3, "a whole number from 1"},
  };
  for (const Case& c : cases) {
    // A fresh bank for each case, so nothing a failed parse may have stored reaches the next one.
    Programs programs = newBank();
    banktext::ParseError error;
    EXPECT_FALSE(banktext::parseBankText(c.text, programs.get(), error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Looks for a part of the message only, so the wording around it may change without breaking
    // the table.
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.text << "\n  gave: " << error.message;
  }
}

}  // namespace
