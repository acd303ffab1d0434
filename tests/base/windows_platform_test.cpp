// The Windows backend looked at through the Win32 calls themselves: the settings in the registry
// key HKEY_CURRENT_USER\Software\Vantrel\Tidemill1 (removed before each test; a value "skin"
// that was there before the suite is put back afterwards) and the module's own file name.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "base/settings.h"
#include "host/platform/platform_paths.h"

namespace {

constexpr const char* kKey = "Software\\Vantrel\\Tidemill1";

bool keyExists() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void storeRaw(DWORD type, const std::string& data) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "skin", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class Registry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DWORD size = sizeof saved;
    hadValue = RegGetValueA(HKEY_CURRENT_USER, kKey, "skin", RRF_RT_ANY, nullptr, saved, &size) ==
               ERROR_SUCCESS;
    savedSize = size;
  }
  static void TearDownTestSuite() {
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    if (hadValue) storeRaw(REG_SZ, std::string(saved, savedSize));
  }
  void SetUp() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    ASSERT_FALSE(keyExists());
  }

  static inline char saved[kSettingSize * 4];
  static inline DWORD savedSize = 0;
  static inline bool hadValue = false;
};

TEST_F(Registry, ReadingCreatesTheKeyAndFindsNothing) {
  char buffer[kSettingSize];
  EXPECT_FALSE(readSetting("skin", buffer));
  EXPECT_TRUE(keyExists());
  EXPECT_FALSE(readSetting("skin", buffer));  // the key is there now, the value is not
}

TEST_F(Registry, WrittenValueIsAStringOfTheWholeFieldAndReadsBack) {
  char field[kSettingSize];
  std::memset(field, 'z', sizeof field);  // whatever follows the name is written too
  std::strcpy(field, "Dark");
  ASSERT_TRUE(writeSetting("skin", field));

  DWORD type = 0;
  char stored[kSettingSize * 2];
  DWORD size = sizeof stored;
  ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kKey, "skin", RRF_RT_ANY | RRF_NOEXPAND, &type, stored,
                         &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The narrow call may add a terminator to a string stored without one.
  EXPECT_TRUE(size == kSettingSize || (size == kSettingSize + 1 && stored[kSettingSize] == '\0'))
      << size;
  EXPECT_EQ(std::memcmp(stored, field, kSettingSize), 0);

  char buffer[kSettingSize] = "";
  ASSERT_TRUE(readSetting("skin", buffer));
  EXPECT_STREQ(buffer, "Dark");
}

TEST_F(Registry, StoredValuesThatDoNotFitOrEndAreHandled) {
  char buffer[kSettingSize];
  struct {
    DWORD type;
    std::string data;
    bool readable;
    std::string expected;
  } cases[] = {
      {REG_SZ, std::string(kSettingSize + 1, 'x'), false, ""},  // too long: absent
      // The type is not examined; a full-size value without a zero is cut so that the caller
      // always gets a string (binary data, which the registry hands over unconverted).
      {REG_BINARY, std::string(kSettingSize, 'y'), true, std::string(kSettingSize - 1, 'y')},
      {REG_BINARY, std::string("short", 5), true, "short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 8));
    storeRaw(c.type, c.data);
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(readSetting("skin", buffer), c.readable);
    if (c.readable) {
      EXPECT_EQ(std::string(buffer), c.expected);
    }
  }
}

// The code is linked into this program, so its module is the program's file (a DLL's own
// handle when linked into the plug-in).
TEST(ModuleName, IsTheFileThatHoldsTheCode) {
  char expected[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, expected, sizeof expected);
  ASSERT_GT(length, 0u);
  char path[kSettingSize];
  ASSERT_TRUE(ownModulePath(path, sizeof path));
  EXPECT_STREQ(path, expected);
  char tiny[4];
  EXPECT_FALSE(ownModulePath(tiny, sizeof tiny));  // does not fit: refused, never cut
}

}  // namespace
