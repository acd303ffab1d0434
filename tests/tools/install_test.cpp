// Installing as a user does: scripts/install into a HOME, the installed plug-in finding its bank,
// skins and wizard files there without a message, scripts/uninstall leaving the HOME as it was;
// and cmake --install with a prefix.
#include <algorithm>
#include <filesystem>

#include "tests/tools/tools_test_support.h"

namespace {

using namespace tm1tools;

// Every entry below folder, as paths relative to it.
std::vector<std::string> entriesBelow(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    entries.push_back(std::filesystem::relative(entry.path(), folder).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Every file of the LV2 bundle the build made, as paths relative to it.
std::vector<std::string> builtBundleFiles() {
  std::vector<std::string> files;
  for (const std::string& entry : entriesBelow(buildDir() + "/lv2/Tidemill1.lv2"))
    if (std::filesystem::is_regular_file(buildDir() + "/lv2/Tidemill1.lv2/" + entry))
      files.push_back(entry);
  return files;
}

// True when every file of the built bundle is in folder with the same bytes.
void expectBundle(const std::string& folder) {
  const std::vector<std::string> files = builtBundleFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files)
    EXPECT_EQ(readFile(folder + "/" + file), readFile(buildDir() + "/lv2/Tidemill1.lv2/" + file))
        << file;
}

// Every file of the shipped skins, as Skins/<skin>/<file>, and the wizard files by name.
std::vector<std::string> shippedDataFiles() {
  std::vector<std::string> files;
  for (const std::string& entry : entriesBelow(sourceDir() + "/skins"))
    if (std::filesystem::is_regular_file(sourceDir() + "/skins/" + entry))
      files.push_back("Skins/" + entry);
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir() + "/presets/wizards"))
    files.push_back(entry.path().filename().string());
  return files;
}

// True when every shipped skin file lies below skins and every wizard file in wizards, each with
// the bytes of the source.
void expectShippedData(const std::string& skins, const std::string& wizards) {
  const std::vector<std::string> files = shippedDataFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    const bool skin = file.rfind("Skins/", 0) == 0;
    const std::string installed = skin ? skins + file.substr(5) : wizards + "/" + file;
    const std::string source =
        skin ? sourceDir() + "/skins" + file.substr(5) : sourceDir() + "/presets/wizards/" + file;
    EXPECT_EQ(readFile(installed), readFile(source)) << installed;
  }
}

class Install : public ToolRunTest {
 protected:
  RunResult script(const std::string& name, const std::string& home) {
    return run("bash", {sourceDir() + "/scripts/" + name},
               {{"HOME", home},
                {"TM1_BUILD_DIR", buildDir()},
                {"TM1_NO_BUILD", "1"},
                {"TM1_VST_DIR", ""},
                {"TM1_LV2_DIR", ""}});
  }
  // The program names the plug-in reports with no machine-wide data folder to be found.
  RunResult info(const std::string& module, const std::string& dataDirs) {
    return run(renderBinary(), {"--plugin", module, "--info"}, {{"XDG_DATA_DIRS", dataDirs}});
  }
};

TEST_F(Install, IntoAHomeAndOutAgainLeavesItAsItWas) {
  const std::string emptyData = makeFolder("no-data");
  for (bool hostFolderExists : {false, true}) {
    SCOPED_TRACE(hostFolderExists ? "~/.vst with another plug-in" : "an empty HOME");
    const std::string home = makeFolder(hostFolderExists ? "home-with-vst" : "home");
    if (hostFolderExists) {
      makeFolder("home-with-vst/.vst");
      writeFile(home + "/.vst/Other.so", "another plug-in");
    }
    const std::vector<std::string> before = entriesBelow(home);

    // Installing twice is the same as once.
    for (int round = 0; round < 2; ++round) {
      const RunResult installed = script("install", home);
      ASSERT_EQ(installed.status, 0) << installed.err;
    }
    const std::string folder = home + "/.vst/Tidemill1";
    EXPECT_EQ(readFile(folder + "/Tidemill1.so"), readFile(pluginModule()));
    EXPECT_EQ(readFile(folder + "/TM1/Presets/default.fxb"), readFile(builtDefaultBank()));
    expectShippedData(folder + "/Skins", folder);
    expectBundle(home + "/.lv2/Tidemill1.lv2");

    // The editor reads its skin as the plug-in is made: not a single message.
    const RunResult shown = info(folder + "/Tidemill1.so", emptyData);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_NE(shown.out.find("  Straight Eighths\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("  Chain A-B-C-B\n"), std::string::npos);

    const RunResult removed = script("uninstall", home);
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(entriesBelow(home), before);
  }
}

TEST_F(Install, AFileTheUserAddedStaysWithItsFolder) {
  const std::string home = makeFolder("home");
  ASSERT_EQ(script("install", home).status, 0);
  writeFile(home + "/.vst/Tidemill1/TM1/Presets/mine.fxb", "the user's own bank");
  ASSERT_EQ(script("uninstall", home).status, 0);
  EXPECT_EQ(entriesBelow(home),
            (std::vector<std::string>{".vst", ".vst/Tidemill1", ".vst/Tidemill1/TM1",
                                      ".vst/Tidemill1/TM1/Presets",
                                      ".vst/Tidemill1/TM1/Presets/mine.fxb"}));
}

// On Linux the data beside the module wins over a machine-wide data folder when it is there: a
// user's own install reads its own bank and skins; a module with nothing beside it reads the
// machine's.
TEST_F(Install, WhatAUserInstalledWinsOverTheMachinesData) {
  const std::string home = makeFolder("home");
  ASSERT_EQ(script("install", home).status, 0);
  const std::string machine = makeFolder("machine");
  makeFolder("machine/Vantrel/TM1/Presets");
  makeFolder("machine/Vantrel/TM1/Skins");  // no skin in it
  writeFile(path("machine.tm1bank"), "program 1 \"Machine Wide\"\n");
  ASSERT_EQ(run(bankBinary(), {"--write", path("machine.tm1bank"),
                               machine + "/Vantrel/TM1/Presets/default.fxb"})
                .status,
            0);

  const RunResult own = info(home + "/.vst/Tidemill1/Tidemill1.so", machine);
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.err, "");  // the default skin found in its own Skins/
  EXPECT_NE(own.out.find("  Straight Eighths\n"), std::string::npos) << own.out;
  EXPECT_EQ(own.out.find("Machine Wide"), std::string::npos);

  makeFolder("bare");
  std::filesystem::copy_file(pluginModule(), path("bare/Tidemill1.so"));
  const RunResult bare = info(path("bare/Tidemill1.so"), machine);
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.out.find("  Machine Wide\n"), std::string::npos) << bare.out;
  EXPECT_NE(bare.err, "");  // the machine's skins folder holds no default skin
}

TEST_F(Install, APrefixInstallIsFoundThroughTheDataFolders) {
  const std::string prefix = path("prefix");
  const RunResult installed = run(TM1_CMAKE_COMMAND, {"--install", buildDir(), "--prefix", prefix});
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(readFile(prefix + "/lib/vst/Tidemill1.so"), readFile(pluginModule()));
  EXPECT_EQ(readFile(prefix + "/share/Vantrel/TM1/Presets/default.fxb"),
            readFile(builtDefaultBank()));
  // The skins with the data, the wizard files beside the module, where the plug-in reads them.
  expectShippedData(prefix + "/share/Vantrel/TM1/Skins", prefix + "/lib/vst");
  expectBundle(prefix + "/lib/lv2/Tidemill1.lv2");

  const RunResult shown =
      info(prefix + "/lib/vst/Tidemill1.so", makeFolder("elsewhere") + ":" + prefix + "/share");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_NE(shown.out.find("  Straight Eighths\n"), std::string::npos) << shown.out;
}

}  // namespace
