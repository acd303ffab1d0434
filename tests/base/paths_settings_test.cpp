#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/paths.h"
#include "base/settings.h"
#include "tests/base/fifo_guard.h"
#include "tests/base/temp_folder.h"
#include "tests/common/test_platform.h"

namespace {

using tm1test::setEnvironment;

// A path written with '/' in the platform's separator.
std::string native(std::string path) {
  for (char& c : path)
    if (c == '/') c = kPathSeparator;
  return path;
}

struct AppendCase {
  std::string path;
  std::string component;
  std::string expected;
};

TEST(Paths, AppendPathAddsOneSeparatorWhenNeeded) {
  const AppendCase cases[] = {
      {"/data", "x", "/data/x"},
      {"/data/", "x", "/data/x"},
      {"", "x", "x"},
      {"/data", "/x", "/data//x"},  // the component is not trimmed
      {"/data", "", "/data/"},
      {std::string(257, 'p'), "x", std::string(257, 'p') + "/x"},  // exactly 259 characters
  };
  for (const AppendCase& c : cases) {
    char path[kMaxPath];
    std::strcpy(path, native(c.path).c_str());
    EXPECT_TRUE(appendPath(path, native(c.component).c_str())) << c.path;
    EXPECT_EQ(std::string(path), native(c.expected)) << c.path;
  }
}

TEST(Paths, JoinPathJoinsComponentsWithSingleSeparators) {
  char out[kMaxPath] = "stale";
  EXPECT_TRUE(joinPath(out, native("/skins/blue").c_str(), "knob.bmp", nullptr));
  EXPECT_EQ(std::string(out), native("/skins/blue/knob.bmp"));
  EXPECT_TRUE(joinPath(out, "", "a", nullptr));
  EXPECT_STREQ(out, "a");
  EXPECT_TRUE(joinPath(out, nullptr));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(joinPath(out, native("/a/").c_str(), "b", native("c/").c_str(), "d", nullptr));
  EXPECT_EQ(std::string(out), native("/a/b/c/d"));
}

TEST(Paths, OverlongResultsAreRefusedNotCut) {
  // Exactly-sized heap buffers, so the sanitizer build sees any write past them.
  auto buffer = std::make_unique<char[]>(kMaxPath);
  const std::string base(250, 'b');
  std::strcpy(buffer.get(), base.c_str());
  EXPECT_FALSE(appendPath(buffer.get(), "0123456789"));  // 261 characters
  EXPECT_STREQ(buffer.get(), "");

  const std::string longest(kMaxPath - 1, 'c');
  EXPECT_TRUE(joinPath(buffer.get(), longest.c_str(), nullptr));
  EXPECT_EQ(std::string(buffer.get()), longest);
  EXPECT_FALSE(joinPath(buffer.get(), base.c_str(), "0123456789", "more", nullptr));
  EXPECT_STREQ(buffer.get(), "");
  EXPECT_FALSE(joinPath(buffer.get(), std::string(kMaxPath, 'd').c_str(), nullptr));
  EXPECT_STREQ(buffer.get(), "");
}

#if !defined(_WIN32)
// The folder of this test program, which holds the code of the locations' fallback.
std::string programFolder() {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  return exe.substr(0, exe.rfind('/') + 1);
}

class Locations : public ::testing::Test {
 protected:
  TempFolder temp;
};

TEST_F(Locations, UseTheFirstDataFolderThatHoldsTheProductFolder) {
  const std::string first = temp.makeFolder("first");  // exists, but without Vantrel/TM1
  const std::string second = temp.makeFolder("second/Vantrel/TM1");
  const std::string third = temp.makeFolder("third/Vantrel/TM1");
  const std::string dirs = "relative/dir::" + first + ":" + temp / "second/" + ":" + temp / "third";
  setEnvironment("XDG_DATA_DIRS", dirs.c_str());
  EXPECT_EQ(std::string(skinsFolderPath()), temp / "second/Vantrel/TM1/Skins");
  EXPECT_EQ(std::string(defaultBankPath()), temp / "second/Vantrel/TM1/Presets/default.fxb");

  // Recomputed at every call: the environment of the moment decides.
  setEnvironment("XDG_DATA_DIRS", (temp / "third").c_str());
  EXPECT_EQ(std::string(skinsFolderPath()), temp / "third/Vantrel/TM1/Skins");
}

TEST_F(Locations, FallBackToTheLibraryFolder) {
  setEnvironment("XDG_DATA_DIRS", (temp / "nothing-here").c_str());
  EXPECT_EQ(std::string(skinsFolderPath()), programFolder() + "Skins");
  EXPECT_EQ(std::string(defaultBankPath()), programFolder() + "TM1/Presets/default.fxb");
}

TEST_F(Locations, ThatWouldNotFitAreEmpty) {
  // A data folder whose bank path is longer than a path buffer holds (its Skins path just fits).
  ASSERT_LT(temp.path().string().size(), 200u) << "temporary folder too deep for this test";
  const std::string deep = temp.makeFolder(std::string(240 - temp.path().string().size(), 'd') + "/Vantrel/TM1");
  setEnvironment("XDG_DATA_DIRS", deep.substr(0, deep.size() - std::strlen("/Vantrel/TM1")).c_str());
  ASSERT_LT(deep.size(), static_cast<size_t>(kMaxPath));
  EXPECT_STREQ(defaultBankPath(), "");
  EXPECT_EQ(std::string(skinsFolderPath()), deep + "/Skins");  // still fits
}

// Two effects built at once in two threads each ask for the default bank: each thread's answer
// stays its own while the other thread asks.
TEST_F(Locations, EachThreadHasItsOwnBuffers) {
  setenv("XDG_DATA_DIRS", (temp / "nothing-here").c_str(), 1);
  const char* mine[2] = {defaultBankPath(), skinsFolderPath()};
  const char* theirs[2] = {nullptr, nullptr};
  std::thread([&] {
    theirs[0] = defaultBankPath();
    theirs[1] = skinsFolderPath();
  }).join();
  EXPECT_NE(mine[0], theirs[0]);
  EXPECT_NE(mine[1], theirs[1]);
  EXPECT_EQ(std::string(mine[0]), programFolder() + "TM1/Presets/default.fxb");
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    setEnvironment("XDG_CONFIG_HOME", (temp / "config").c_str());
    setEnvironment("HOME", (temp / "home").c_str());
  }
  std::string key() const { return temp / "config/Vantrel/Tidemill1"; }
  TempFolder temp;
};

TEST_F(Settings, ReadingCreatesTheKeyAndFindsNothing) {
  char buffer[kSettingSize];
  EXPECT_FALSE(readSetting("skin", buffer));
  EXPECT_TRUE(std::filesystem::is_directory(key()));
  EXPECT_FALSE(readSetting("skin", buffer));
}

TEST_F(Settings, WrittenValueReadsBack) {
  char field[kSettingSize];
  std::memset(field, 'z', sizeof field);  // whatever follows the name is written too
  std::strcpy(field, "blue");
  ASSERT_TRUE(writeSetting("skin", field));
  EXPECT_EQ(std::filesystem::file_size(key() + "/skin"), static_cast<uintmax_t>(kSettingSize));

  char buffer[kSettingSize] = "";
  ASSERT_TRUE(readSetting("skin", buffer));
  EXPECT_STREQ(buffer, "blue");

  std::strcpy(field, "green");
  ASSERT_TRUE(writeSetting("skin", field));
  ASSERT_TRUE(readSetting("skin", buffer));
  EXPECT_STREQ(buffer, "green");
}

TEST_F(Settings, StoredValuesThatDoNotFitOrEndAreHandled) {
  char buffer[kSettingSize];
  EXPECT_FALSE(readSetting("skin", buffer));  // makes the key
  temp.writeFile("config/Vantrel/Tidemill1/skin", std::string(kSettingSize + 1, 'x'));
  EXPECT_FALSE(readSetting("skin", buffer));

  // A full-size value without a zero is cut so the caller always gets a string.
  temp.writeFile("config/Vantrel/Tidemill1/skin", std::string(kSettingSize, 'y'));
  ASSERT_TRUE(readSetting("skin", buffer));
  EXPECT_EQ(std::string(buffer), std::string(kSettingSize - 1, 'y'));

  temp.writeFile("config/Vantrel/Tidemill1/skin", "short");
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_TRUE(readSetting("skin", buffer));
  EXPECT_STREQ(buffer, "short");
}

TEST_F(Settings, NamesThatLeaveTheKeyAreRefused) {
  char field[kSettingSize] = "evil";
  char buffer[kSettingSize];
  temp.writeFile("config/Vantrel/secret", "outside");
  for (const char* name : {"", ".", "..", "../secret", "a/b", "/tmp/x"}) {
    EXPECT_FALSE(writeSetting(name, field)) << name;
    EXPECT_FALSE(readSetting(name, buffer)) << name;
  }
  std::ifstream outside(temp / "config/Vantrel/secret");
  std::string content;
  outside >> content;
  EXPECT_EQ(content, "outside");
  EXPECT_TRUE(writeSetting("..skin", field));  // dots inside a name are fine
}

// Whatever sits at the value's name (a symlink to a file elsewhere, a dangling one, a FIFO) is
// replaced by the new value; nothing outside the key is written, and no call waits.
TEST_F(Settings, WritingReplacesWhatIsAtTheNameAndNeverFollowsIt) {
  char field[kSettingSize] = "blue";
  char buffer[kSettingSize];
  EXPECT_FALSE(readSetting("skin", buffer));  // makes the key
  const std::string value = key() + "/skin";
  const std::string outside = temp.writeFile("outside", "keep");
  struct Case {
    const char* what;
    bool (*place)(const std::string& value, const std::string& outside);
  };
  const Case cases[] = {
      {"symlink", [](const std::string& v, const std::string& o) {
         return symlink(o.c_str(), v.c_str()) == 0;
       }},
      {"dangling symlink", [](const std::string& v, const std::string& o) {
         return symlink((o + "-new").c_str(), v.c_str()) == 0;
       }},
      {"fifo", [](const std::string& v, const std::string&) { return makeFifo(v); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(value);
    ASSERT_TRUE(c.place(value, outside)) << c.what;
    bool read = true, written = false;
    if (std::string(c.what) == "fifo") {
      EXPECT_TRUE(returnsPromptly(value, [&] { read = readSetting("skin", buffer); })) << c.what;
      EXPECT_FALSE(read);
    }
    EXPECT_TRUE(returnsPromptly(value, [&] { written = writeSetting("skin", field); })) << c.what;
    EXPECT_TRUE(written) << c.what;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(value))) << c.what;
    ASSERT_TRUE(readSetting("skin", buffer)) << c.what;
    EXPECT_STREQ(buffer, "blue");
    std::ifstream kept(outside);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "keep") << c.what;
    EXPECT_FALSE(std::filesystem::exists(outside + "-new")) << c.what;
  }
  // Only the value is left in the key: no temporary file stays behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(key())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(Settings, KeyFolderFollowsTheEnvironment) {
  char field[kSettingSize] = "blue";
  for (const char* config : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    setEnvironment("XDG_CONFIG_HOME", config);
    std::filesystem::remove_all(temp / "home");
    ASSERT_TRUE(writeSetting("skin", field)) << (config ? config : "unset");
    EXPECT_TRUE(std::filesystem::exists(temp / "home/.config/Vantrel/Tidemill1/skin"));
  }
  setEnvironment("HOME", nullptr);
  setEnvironment("XDG_CONFIG_HOME", nullptr);
  EXPECT_FALSE(writeSetting("skin", field));
}

#else

// The shell's machine-wide application-data folder (C:\ProgramData, which Windows also names in
// the environment) holds both locations, whether or not their folders exist yet.
TEST(Locations, LieInTheCommonApplicationDataFolder) {
  const char* programData = std::getenv("ProgramData");
  ASSERT_NE(programData, nullptr);
  const std::string folder = programData;
  EXPECT_EQ(std::string(defaultBankPath()), folder + "\\Vantrel\\TM1\\Presets\\default.fxb");
  EXPECT_EQ(std::string(skinsFolderPath()), folder + "\\Vantrel\\TM1\\Skins");
}

#endif

}  // namespace
