// The default bank as a host meets it: the module loaded with a data folder that holds a
// default.fxb, its programs afterwards, and the loader's messages on standard error.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "tests/base/fifo_guard.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

using tm1test::Bytes;
using tm1test::programIn;

// Loads the module with the bank file in place and returns what it wrote to standard error.
std::string loadWithBank(PluginHost& host, const tm1test::TempDataFolder& data, const Bytes& file) {
  data.writeBank(file);
  tm1test::StderrCapture capture;
  bool loaded = host.load(tm1test::modulePath());
  std::string messages = capture.finish();
  EXPECT_TRUE(loaded) << host.error();
  return messages;
}

// The chunk of a fresh effect, as a host saves it (empty when the module does not load).
Bytes freshChunk() {
  PluginHost source;
  EXPECT_TRUE(source.load(tm1test::modulePath())) << source.error();
  return tm1test::bankOf(source);
}

TEST(DefaultBank, ChunkBankRestoresProgramsAndPatterns) {
  tm1test::TempDataFolder data;
  // A bank as a host saves it from this effect: take a fresh effect's chunk and change it.
  Bytes chunk = freshChunk();
  ASSERT_EQ(chunk.size(), 1772032u);
  ProgramRecord* records = reinterpret_cast<ProgramRecord*>(chunk.data());
  for (int p = 0; p < 16; ++p) {
    std::snprintf(records[p].name, sizeof records[p].name, "Stored %d", p);
    records[p].values[kDryWet] = p / 16.0f;
    records[p].patterns[p].stepCount = 12;
    records[p].patterns[p].stepKind = 1;
    records[p].patterns[p].lanes[0][p * 7] = 1.0f;
    records[p].patterns[p].lanes[2][575] = 0.5f;
  }

  PluginHost host;
  EXPECT_EQ(loadWithBank(host, data, tm1test::chunkBank(chunk.data(), chunk.size())), "");
  EXPECT_EQ(tm1test::bankOf(host), chunk);
  EXPECT_EQ(host.dispatch(effGetProgram), 0);
  EXPECT_EQ(host.getString(effGetProgramName), "Stored 0");
  EXPECT_EQ(host.getString(effGetParamDisplay, kDryWet), "100/0");
}

// The default chunk bank is read straight into the live bank and made safe there: what comes out
// must be what effSetChunk makes of the same records, bad values and all. A bank with bytes after
// the chunk loads the same; one whose chunk is cut short leaves the defaults.
TEST(DefaultBank, ChunkBankIsMadeSafeAsSetChunkMakesIt) {
  tm1test::TempDataFolder data;
  Bytes chunk = freshChunk();
  ASSERT_EQ(chunk.size(), 1772032u);
  const Bytes defaults = chunk;
  ProgramRecord* records = reinterpret_cast<ProgramRecord*>(chunk.data());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int p = 0; p < 16; ++p) {
    std::memset(records[p].name, 'x', sizeof records[p].name);  // no terminating zero
    records[p].values[p % kNumParams] = p % 2 ? nan : 7.5f;
    records[p].patterns[p].stepKind = 9;
    records[p].patterns[p].stepCount = 0;
    records[p].patterns[p].nextLink = 200;
    records[p].patterns[p].lanes[0][p] = p % 2 ? -inf : 3.0f;
    records[p].patterns[p].lanes[0][p + 1] = nan;
    records[p].patterns[p].lanes[1][p] = inf;
    records[p].patterns[p].lanes[2][p] = nan;
    records[p].patterns[p].lanes[2][p + 1] = -2.5f;  // spare lanes keep any finite value
  }
  Bytes expected;
  {
    PluginHost reference;
    ASSERT_TRUE(reference.load(tm1test::modulePath())) << reference.error();
    ASSERT_EQ(reference.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()),
              1);
    expected = tm1test::bankOf(reference);
  }
  ASSERT_NE(expected, defaults);

  PluginHost host;
  loadWithBank(host, data, tm1test::chunkBank(chunk.data(), chunk.size()));
  EXPECT_EQ(tm1test::bankOf(host), expected);

  Bytes longer = tm1test::chunkBank(chunk.data(), chunk.size());
  longer.insert(longer.end(), 100, 0xab);
  PluginHost withTail;
  loadWithBank(withTail, data, longer);
  EXPECT_EQ(tm1test::bankOf(withTail), expected);

  Bytes cut = tm1test::chunkBank(chunk.data(), chunk.size());
  cut.resize(cut.size() - 1000);
  PluginHost cutShort;
  loadWithBank(cutShort, data, cut);
  EXPECT_EQ(tm1test::bankOf(cutShort), defaults);
}

TEST(DefaultBank, ParameterBankSetsEveryProgram) {
  tm1test::TempDataFolder data;
  std::vector<std::vector<float>> values(16, std::vector<float>(8));
  for (int p = 0; p < 16; ++p)
    for (int i = 0; i < 8; ++i) values[p][i] = (p * 8 + i) / 128.0f;

  PluginHost host;
  EXPECT_EQ(loadWithBank(host, data, tm1test::parameterBank(values)), "");
  EXPECT_EQ(host.dispatch(effGetProgram), 0);
  const Bytes bank = tm1test::bankOf(host);
  ASSERT_EQ(bank.size(), 1772032u);
  for (int p = 0; p < 16; ++p) {
    const ProgramRecord& program = programIn(bank, p);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(program.values[i], values[p][i]) << p << " " << i;
    EXPECT_STREQ(program.name, "Basic");  // names in the file are not used
    EXPECT_EQ(program.patterns[3].stepCount, 8);  // and it carries no patterns
  }
  // The current program's values are live: program 0 is selected with the bank's values.
  EXPECT_EQ(host.getParameter(kDryWet), 1 / 128.0f);
}

TEST(DefaultBank, MessagesReachStandardError) {
  tm1test::TempDataFolder data;
  const struct {
    const char* what;
    Bytes file;
    const char* output;
  } cases[] = {
      {"wrong effect", tm1test::parameterBank({{0.5f}}, vstFourCC('z', 'z', 'z', 'z')),
       "Preset loader: Default bank error: wrong unique ID\n"},
      {"single program", [] {
         Bytes b = tm1test::parameterBank({{0.5f}});
         tm1test::putWord(b, fxbank::kKindOffset, fxbank::kProgramMagic);
         return b;
       }(),
       "Preset loader: Default bank error: not an fxp file\n"},
      {"cut inside its header", [] {
         Bytes b = tm1test::parameterBank({});
         b.resize(100);
         return b;
       }(),
       "Preset loader: Default bank error: not an fxp file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PluginHost host;
    EXPECT_EQ(loadWithBank(host, data, c.file), c.output);
    EXPECT_EQ(host.getString(effGetParamDisplay, kDryWet), "25/75");  // defaults kept
  }
}

TEST(DefaultBank, NoFileIsSilent) {
  tm1test::TempDataFolder data;  // the folder exists, default.fxb does not
  tm1test::StderrCapture capture;
  PluginHost host;
  ASSERT_TRUE(host.load(tm1test::modulePath())) << host.error();
  EXPECT_EQ(capture.finish(), "");
  EXPECT_EQ(host.getString(effGetProgramName), "Basic");
}

// A FIFO or a folder where the bank is expected: construction comes back at once (a host's scan
// would otherwise hang in it) and the file is refused as not a bank.
TEST(DefaultBank, SpecialFilesAreRefusedWithoutWaiting) {
#if defined(_WIN32)
  const char* const kinds[] = {"folder"};  // no FIFOs in a Windows file system
#else
  const char* const kinds[] = {"fifo", "folder"};
#endif
  for (const char* kind : kinds) {
    tm1test::TempDataFolder data;
    const std::string path = data.bankPath();
#if defined(_WIN32)
    ASSERT_TRUE(std::filesystem::create_directory(path));
#else
    ASSERT_TRUE(std::string(kind) == "fifo" ? makeFifo(path)
                                            : std::filesystem::create_directory(path));
#endif
    tm1test::StderrCapture capture;
    PluginHost host;
    bool loaded = false;
    EXPECT_TRUE(returnsPromptly(path, [&] { loaded = host.load(tm1test::modulePath()); })) << kind;
    EXPECT_EQ(capture.finish(), "Preset loader: Default bank error: not an fxp file\n") << kind;
    ASSERT_TRUE(loaded) << host.error();
    EXPECT_EQ(host.getString(effGetProgramName), "Basic");
  }
}

}  // namespace
