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
inline std::string builtDefaultBank() { return buildDir() + "/presets/default.fxb"; }
inline std::string defaultBankText() { return sourceDir() + "/presets/default.tm1bank"; }

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Interleaved float samples of an audio file.
struct Audio {
  int channels = 0;
  std::vector<float> samples;
  long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
  float at(long frame, int channel) const {
    return samples[static_cast<size_t>(frame * channels + channel)];
  }
};

inline Audio readAudio(const std::string& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return audio;
  audio.channels = info.channels;
  audio.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

// The shipped skins (skins/ of the source) copied into skinsFolder, as a machine-wide install
// lays them out: skinsFolder/<skin>/skin.xml and its bitmaps.
inline void copyShippedSkins(const std::string& skinsFolder) {
  std::filesystem::create_directories(skinsFolder);
  std::filesystem::copy(sourceDir() + "/skins", skinsFolder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

class ToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = envOr("TMPDIR", "/tmp") + "/tm1-tools-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string makeFolder(const std::string& name) const {
    std::filesystem::create_directories(path(name));
    return path(name);
  }

  // Runs program with args; env entries replace (or, with an empty value, remove) variables of
  // this process's environment. Standard input is empty, both outputs are caught. The settings
  // folder is one of the test's own unless env names one.
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {}) {
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (env.count(entry.substr(0, entry.find('='))) == 0) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) envStrings.push_back(name + "=" + value);
    if (env.count("XDG_CONFIG_HOME") == 0) {
      for (auto it = envStrings.begin(); it != envStrings.end();)
        it = it->rfind("XDG_CONFIG_HOME=", 0) == 0 ? envStrings.erase(it) : it + 1;
      envStrings.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = path(".stdout"), errPath = path(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    RunResult result;
    pid_t pid;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
  }

  std::string dir;
};

}  // namespace tm1tools
