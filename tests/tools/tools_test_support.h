// What the tests of the shipped tools and files share: a program run with its outputs caught and
// a changed environment, a scratch folder per test, the build's and the source's folders, and
// audio files read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/program_run.h"

extern char** environ;

namespace tm1tools {

inline std::string envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}
inline std::string buildDir() { return envOr("TM1_BUILD_DIR", TM1_BUILD_DIR_DEFAULT); }
inline std::string sourceDir() { return envOr("TM1_SOURCE_DIR", TM1_SOURCE_DIR_DEFAULT); }
inline std::string renderBinary() { return buildDir() + "/tools/tm1-render/tm1-render"; }
inline std::string bankBinary() { return buildDir() + "/tools/tm1-bank/tm1-bank"; }
inline std::string pluginModule() { return buildDir() + "/Tidemill1.so"; }
inline std::string builtDefaultBank() { return buildDir() + "/TM1/Presets/default.fxb"; }
inline std::string defaultBankText() { return sourceDir() + "/presets/default.tm1bank"; }

using tm1test::Audio;
using tm1test::readAudio;
using tm1test::readFile;
using tm1test::RunResult;

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The shipped skins (skins/ of the source) copied into skinsFolder, as a machine-wide install
// lays them out: skinsFolder/<skin>/skin.xml and its bitmaps.
inline void copyShippedSkins(const std::string& skinsFolder) {
  std::filesystem::create_directories(skinsFolder);
  std::filesystem::copy(sourceDir() + "/skins", skinsFolder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

class ToolRunTest : public tm1test::ScratchFolderTest {
 protected:
  ToolRunTest() : ScratchFolderTest("tm1-tools-test") {}
  std::string makeFolder(const std::string& name) const {
    std::filesystem::create_directories(path(name));
    return path(name);
  }

  // Runs program with args; env entries replace (or, with an empty value, remove) variables of
  // this process's environment. Standard input is empty, both outputs are caught. The settings
  // folder is one of the test's own unless env names one.
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {}) {
    tm1test::ProgramRun run;
    run.program = program;
    run.searchPath = true;
    run.args = args;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (env.count(entry.substr(0, entry.find('='))) == 0) run.env.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) run.env.push_back(name + "=" + value);
    if (env.count("XDG_CONFIG_HOME") == 0) {
      for (auto it = run.env.begin(); it != run.env.end();)
        it = it->rfind("XDG_CONFIG_HOME=", 0) == 0 ? run.env.erase(it) : it + 1;
      run.env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    }
    run.outPath = path(".stdout");
    run.errPath = path(".stderr");
    RunResult result = tm1test::runProgram(run);
    std::filesystem::remove(run.outPath);
    std::filesystem::remove(run.errPath);
    return result;
  }
};

}  // namespace tm1tools
