// tm1-bank on its command line: faults named by file and line, a printed bank written back to
// the same bytes, banks that are not Tidemill1's refused, a bank of parameters printed.
#include "tests/tools/tools_test_support.h"
#include "tools/host/fx_bank_file.h"

namespace {

using namespace tm1tools;

// Runs the built tm1-bank program as a separate process and judges it by exit status, captured
// output and the files it leaves. Inputs are either written into the test's scratch folder or
// taken from the built default bank, which is read but not changed. Status 0 means success, 1 a
// bad or unreadable input, and 2 a wrong command line.
class BankTool : public ToolRunTest {};

TEST_F(BankTool, AFaultIsReportedAsFileAndLineAndWritesNothing) {
  const std::string text = path("bad.tm1bank");
  writeFile(text, "program 1 \"One\"\n  pattern A kind=eighths\n    lane0 = X.X?\n");
  for (const char* mode : {"--write", "--check"}) {
    std::vector<std::string> args = {mode, text};
    // Only --write takes an output path; --check gets the text alone, and both must give the same
    // message.
    if (std::string(mode) == "--write") args.push_back(path("out.fxb"));
    const RunResult result = run(bankBinary(), args);
    EXPECT_EQ(result.status, 1) << mode;
    EXPECT_EQ(result.err, text + ":3: lane0: unknown cell symbol '?' (cells are . X 1-9 > <)\n")
        << mode;
  }
  // The failed --write was given this path, so a fault must leave no partial bank there.
  EXPECT_FALSE(std::filesystem::exists(path("out.fxb")));

  const RunResult missing = run(bankBinary(), {"--write", path("none.tm1bank"), path("out.fxb")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
  EXPECT_EQ(run(bankBinary(), {"--write", text}).status, 2);  // usage
}

TEST_F(BankTool, APrintedBankWritesTheSameBytes) {
  const RunResult printed =
      run(bankBinary(), {"--print", builtDefaultBank(), path("printed.tm1bank")});
  ASSERT_EQ(printed.status, 0) << printed.err;
  const RunResult written =
      run(bankBinary(), {"--write", path("printed.tm1bank"), path("again.fxb")});
  ASSERT_EQ(written.status, 0) << written.err;
  // Going from bank to text and back must lose nothing, since one differing byte fails here.
  EXPECT_EQ(readFile(path("again.fxb")), readFile(builtDefaultBank()));
  // Without an output path, --print sends the same text to standard output.
  EXPECT_EQ(run(bankBinary(), {"--print", builtDefaultBank()}).out,
            readFile(path("printed.tm1bank")));
}

TEST_F(BankTool, ABankOfAnotherPlugInIsRefused) {
  std::string other = readFile(builtDefaultBank());
  // Bytes 16 to 19 hold the plug-in's four-character ID, "qtm1" in the built bank.
  other.replace(16, 4, "Othr");
  writeFile(path("other.fxb"), other);
  std::string cut = readFile(builtDefaultBank());
  // The size field is big-endian, so 00 00 10 00 reads as 0x1000 = 4096, while the data behind it
  // keeps its length. The explicit length 4 is needed because the literal starts with a zero byte.
  cut.replace(156, 4, std::string("\x00\x00\x10\x00", 4));  // a chunk of 4096 bytes
  writeFile(path("cut.fxb"), cut);
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"other.fxb", "belongs to the plug-in 'Othr'"},
               {"cut.fxb", "its chunk holds 4096 bytes"}};
  for (const auto& c : cases) {
    const RunResult result = run(bankBinary(), {"--print", path(c.file)});
    EXPECT_EQ(result.status, 1) << c.file;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // A refused bank must print nothing, not even a first part.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(BankTool, AParameterBankPrintsItsNamesAndValuesOverDefaultPatterns) {
  fxbank::BankFile bank;
  bank.kind = fxbank::kBankMagic;
  bank.effectId = vstFourCC('q', 't', 'm', '1');
  // Beta gives only its first value, yet its Dry/Wet is expected as 25/75 below.
  bank.programs = {{"Alpha", {1.0f, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f}}, {"Beta", {0.2f}}};
  bank.numPrograms = 2;
  std::string error;
  ASSERT_TRUE(fxbank::writeBankFile(path("params.fxb"), bank, error)) << error;

  const RunResult printed = run(bankBinary(), {"--print", path("params.fxb")});
  ASSERT_EQ(printed.status, 0) << printed.err;
  // The search is for one unbroken string, so the order of parameters, their spacing and the blank
  // line between programs are checked too.
  EXPECT_NE(printed.out.find("program 1 \"Alpha\"\n"
                             "  Pattern       = P\n"
                             "  Dry/Wet       = 50/50\n"
                             "  SwingAmt      = 70.0%\n"
                             "  SwingUnit     = OCTAVE\n"
                             "  PtnChangeSnap = OFF\n"
                             "  DryLvl        = -inf\n"
                             "  WetLvl        = +0.00 dB\n"
                             "  Transport     = Stop\n\n"
                             "program 2 \"Beta\"\n"
                             "  Pattern       = raw 0.2\n"
                             "  Dry/Wet       = 25/75\n"),
            std::string::npos)
      << printed.out;
  // The file holds two programs, but the listing still runs on to program 16.
  EXPECT_NE(printed.out.find("program 16 \"Basic\"\n"), std::string::npos);
  EXPECT_EQ(printed.out.find("pattern A"), std::string::npos);  // no pattern differs from its default
}

}  // namespace
