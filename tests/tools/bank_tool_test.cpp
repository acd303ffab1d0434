// tm1-bank on its command line: faults named by file and line, a printed bank written back to
// the same bytes (whatever values the bank holds), banks that are not Tidemill1's refused, a bank
// of parameters printed, a failed write that keeps the old bank.
#include <cstdint>
#include <cstring>

#include "plugin/program_record.h"
#include "tests/tools/tools_test_support.h"
#include "tools/host/fx_bank_file.h"

namespace {

using namespace tm1tools;

class BankTool : public ToolRunTest {};

TEST_F(BankTool, AFaultIsReportedAsFileAndLineAndWritesNothing) {
  const std::string text = path("bad.tm1bank");
  writeFile(text, "program 1 \"One\"\n  pattern A kind=eighths\n    lane0 = X.X?\n");
  // --check takes only the text, --write also the bank to produce; both must report the fault in
  // the same words.
  for (const char* mode : {"--write", "--check"}) {
    std::vector<std::string> args = {mode, text};
    if (std::string(mode) == "--write") args.push_back(path("out.fxb"));
    const RunResult result = run(bankBinary(), args);
    // The exit status tells the kinds of failure apart: 1 for a fault in the input, 2 for a wrong
    // command line, as checked at the end for a --write without its output file.
    EXPECT_EQ(result.status, 1) << mode;
    // Compares the whole error output, so an additional line or a different path prefix fails too.
    EXPECT_EQ(result.err, text + ":3: lane0: unknown cell symbol '?' (cells are . X 1-9 > <)\n")
        << mode;
  }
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
  EXPECT_EQ(readFile(path("again.fxb")), readFile(builtDefaultBank()));
  // Without an output file --print sends the text to standard output, and it must be the same text
  // as the one put in the file.
  EXPECT_EQ(run(bankBinary(), {"--print", builtDefaultBank()}).out,
            readFile(path("printed.tm1bank")));
}

TEST_F(BankTool, ABankOfAnotherPlugInIsRefused) {
  std::string other = readFile(builtDefaultBank());
  // Bytes 16 to 19 of a VST 2 bank file hold the id of the plug-in it belongs to. The replacement
  // has the same length, so the rest stays in place.
  other.replace(16, 4, "Othr");
  writeFile(path("other.fxb"), other);
  std::string cut = readFile(builtDefaultBank());
  // Overwrites the chunk size, the last four bytes of the 160-byte header, stored big-endian: 00
  // 00 10 00 is 4096. The explicit length is needed because the bytes contain zeros, at which a
  // plain C string would end.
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
    // A refused bank must leave nothing on standard output, so a redirected print holds no partial
    // text.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(BankTool, AParameterBankPrintsItsNamesAndValuesOverDefaultPatterns) {
  fxbank::BankFile bank;
  // This kind of bank holds names and parameter values for each program but no chunk, so the
  // patterns printed can only be the defaults.
  bank.kind = fxbank::kBankMagic;
  bank.effectId = vstFourCC('q', 't', 'm', '1');
  // Beta gives one value only; its Dry/Wet is therefore expected at the default 25/75. Its 0.2f is
  // not exactly the float stored for the letter D (3 * 0.06666667f), so it prints raw.
  bank.programs = {{"Alpha", {1.0f, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f}}, {"Beta", {0.2f}}};
  bank.numPrograms = 2;
  std::string error;
  ASSERT_TRUE(fxbank::writeBankFile(path("params.fxb"), bank, error)) << error;

  const RunResult printed = run(bankBinary(), {"--print", path("params.fxb")});
  ASSERT_EQ(printed.status, 0) << printed.err;
  // The texts follow from the values above: Pattern 1.0 is the last letter P, SwingAmt 0.75 is 10
  // + 0.75 * 80 = 70%, DryLvl 0 is silence, and WetLvl 0.5 is gain 1, or 0 dB.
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
  // The file has two programs, but a full bank of 16 is printed, the others under their default
  // name.
  EXPECT_NE(printed.out.find("program 16 \"Basic\"\n"), std::string::npos);
  EXPECT_EQ(printed.out.find("pattern A"), std::string::npos);  // no pattern differs from its default
}

}  // namespace

namespace {

using namespace tm1tools;

class BankEdges : public ToolRunTest {};

// Where the records lie in an 'FBCh' bank file: the chunk after a 160-byte header.
constexpr size_t kChunkOffset = 160;
// Program p starts p whole records into the chunk; p counts from 0, while the text numbers
// programs from 1.
size_t programAt(int p) { return kChunkOffset + static_cast<size_t>(p) * kProgramRecordSize; }
// The parameter values come first in a program's record, as 4-byte floats.
size_t valueAt(int p, int i) { return programAt(p) + 4 * static_cast<size_t>(i); }
// Patterns start 96 bytes into the record: eight values take 32 bytes and the name 64.
size_t patternAt(int p, int k) { return programAt(p) + 96 + static_cast<size_t>(k) * kPatternRecordSize; }
// A pattern opens with four single bytes (kind, steps, subdivisions, next link), followed by its
// three lanes one after another. Tick 0 of lane 1 thus lies 4 + 4 * 576 = 2308 bytes into the
// pattern.
size_t tickAt(int p, int k, int lane, int tick) {
  return patternAt(p, k) + 4 + 4 * static_cast<size_t>(lane * kLaneTicks + tick);
}

// Takes the bit pattern instead of a number because a NaN's payload and sign cannot be written as
// an ordinary literal. The bytes come out in the machine's own order.
std::string floatBytes(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return std::string(reinterpret_cast<const char*>(&value), 4);
}

}  // namespace

// Whatever a bank holds (hosts hand the plug-in any floats), --print gives a text that --write
// turns back into the same bytes.
TEST_F(BankEdges, EveryPrintedBankWritesBackByteForByte) {
  // One change to the default bank: these bytes put at this offset.
  struct Case {
    const char* what;
    size_t offset;
    std::string bytes;
  };
  const Case cases[] = {
      {"Dry/Wet 1.5", valueAt(0, 1), floatBytes(0x3fc00000)},
      {"SwingAmt -0.25", valueAt(1, 2), floatBytes(0xbe800000)},
      {"Pattern NaN", valueAt(2, 0), floatBytes(0x7fc00000)},
      {"DryLvl NaN with a payload and sign", valueAt(3, 5), floatBytes(0xffc00123)},
      {"WetLvl +Inf", valueAt(4, 6), floatBytes(0x7f800000)},
      {"Transport -Inf", valueAt(5, 7), floatBytes(0xff800000)},
      {"SwingUnit -0", valueAt(6, 3), floatBytes(0x80000000)},
      {"PtnChangeSnap the largest float", valueAt(7, 4), floatBytes(0x7f7fffff)},
      {"lane0 1.5", tickAt(0, 0, 0, 5), floatBytes(0x3fc00000)},
      {"lane1 -0.25", tickAt(1, 3, 1, 0), floatBytes(0xbe800000)},
      {"lane2 NaN at the last tick", tickAt(2, 15, 2, 575), floatBytes(0x7fc00000)},
      {"lane0 +Inf", tickAt(3, 1, 0, 100), floatBytes(0x7f800000)},
      {"lane1 -Inf", tickAt(4, 2, 1, 200), floatBytes(0xff800000)},
      {"lane0 a denormal", tickAt(5, 0, 0, 0), floatBytes(0x00000001)},
      {"lane0 -0 at the end", tickAt(6, 0, 0, 575), floatBytes(0x80000000)},
      {"kind 7", patternAt(7, 0), std::string(1, '\x07')},
      {"steps 0", patternAt(8, 1) + 1, std::string(1, '\x00')},
      {"subdivisions 255 over a lane", patternAt(9, 2) + 2, std::string("\xff", 1) + floatBytes(0x3f000000)},
      {"next 200", patternAt(10, 3) + 3, std::string(1, '\xc8')},
      {"every header byte odd", patternAt(11, 4), std::string("\xfe\x00\x80\x11", 4)},
  };
  const std::string plain = readFile(builtDefaultBank());
  // The offsets above hold only if the file is exactly a 160-byte header and the chunk, so any
  // other size ends the test here.
  ASSERT_EQ(plain.size(), kChunkOffset + kBankSize);
  // Collects the changes of all cases in one bank, which is tested after the loop.
  std::string all = plain;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bank = plain;
    bank.replace(c.offset, c.bytes.size(), c.bytes);
    all.replace(c.offset, c.bytes.size(), c.bytes);
    writeFile(path("in.fxb"), bank);
    const RunResult printed = run(bankBinary(), {"--print", path("in.fxb"), path("text.tm1bank")});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const RunResult written = run(bankBinary(), {"--write", path("text.tm1bank"), path("out.fxb")});
    ASSERT_EQ(written.status, 0) << written.err << readFile(path("text.tm1bank"));
    // Compares inside EXPECT_TRUE so that a failure does not print two banks of well over a
    // megabyte each.
    EXPECT_TRUE(readFile(path("out.fxb")) == bank);
  }
  writeFile(path("all.fxb"), all);
  ASSERT_EQ(run(bankBinary(), {"--print", path("all.fxb"), path("all.tm1bank")}).status, 0);
  ASSERT_EQ(run(bankBinary(), {"--write", path("all.tm1bank"), path("out.fxb")}).status, 0);
  EXPECT_TRUE(readFile(path("out.fxb")) == all);
}

// A write that fails half-way (here: a file-size limit below the bank's size) leaves the old
// bank whole, from tm1-bank --write as from tm1-render --save-bank, whether the limit makes the
// write fail or kills the tool; a failure also leaves no temporary file behind.
TEST_F(BankEdges, AFailedWriteKeepsTheOldBank) {
  struct Case {
    const char* what;
    std::vector<std::string> command;
    // True starts the tool with SIGXFSZ ignored: a write past the limit then returns an error that
    // the tool can report. False keeps the default action, by which the signal kills it. An
    // ignored signal stays ignored across exec.
    bool signalIgnored;
  };
  const std::string target = path("out/my.fxb");
  const Case cases[] = {
      {"tm1-bank, the write fails", {bankBinary(), "--write", defaultBankText(), target}, true},
      {"tm1-bank, killed by the limit", {bankBinary(), "--write", defaultBankText(), target}, false},
      {"tm1-render, the write fails",
       {renderBinary(), "--plugin", pluginModule(), "--program", "3", "--save-bank", target},
       true},
  };
  makeFolder("out");
  // Shorter than a full bank and longer than the 32 KB limit, so neither a complete nor a cut-off
  // new bank could pass for it.
  const std::string old = readFile(builtDefaultBank()).substr(0, 100000);  // any old content
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path("out"));  // a killed write leaves its temporary file
    makeFolder("out");
    writeFile(target, old);
    // A limit of 64 blocks (32 KB) of 512 bytes for files the tool writes.
    std::string script = std::string(c.signalIgnored ? "trap '' XFSZ; " : "") + "ulimit -f 64; exec";
    // Each word goes in single quotes, so paths with spaces stay whole; a path containing a single
    // quote would break the script. The exec before them replaces the shell, so the limit applies
    // to the tool itself.
    for (const std::string& word : c.command) script += " '" + word + "'";
    const RunResult result = run("sh", {"-c", script});
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(readFile(target) == old);
    // Only a tool that survives the failed write can give a message and remove its temporary file,
    // so neither is expected of the killed one.
    if (c.signalIgnored) {
      EXPECT_NE(result.err.find("cannot write bank " + target), std::string::npos) << result.err;
      int files = 0;
      // Adds 1 for each regular file; the only one left may be the old bank.
      for (const auto& entry : std::filesystem::directory_iterator(path("out"))) files += entry.is_regular_file();
      EXPECT_EQ(files, 1);
    }
  }
  // Without the limit the same write replaces the old bank.
  ASSERT_EQ(run(bankBinary(), {"--write", defaultBankText(), target}).status, 0);
  EXPECT_TRUE(readFile(target) == readFile(builtDefaultBank()));
}
