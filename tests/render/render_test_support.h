// What the tests of tm1-render share: the program run through its command line with its outputs
// caught, a scratch folder per test, and audio files read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

inline bool fileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

inline std::string buildDir() {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return dir ? dir : "";
}

inline std::string renderBinary() {
  const std::string inBuild = buildDir() + "/tools/tm1-render/tm1-render";
  return !buildDir().empty() && fileExists(inBuild) ? inBuild : TM1_RENDER_BINARY;
}

const std::string kRecorder = TM1_RECORDER_PLUGIN;
const std::string kNoEntry = TM1_NO_ENTRY_PLUGIN;
const std::string kZamComp = "/usr/lib/vst/ZamComp-vst.so";

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int status = -1;
  bool timedOut = false;  // killed after the run's time limit
  std::string out;
  std::string err;
};

struct Audio {
  int channels = 0;
  int rate = 0;
  int format = 0;
  std::vector<float> samples;  // interleaved
  long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
};

inline Audio readAudio(const std::string& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return audio;
  audio.channels = info.channels;
  audio.rate = info.samplerate;
  audio.format = info.format;
  audio.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RenderRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tm1-render-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Runs tm1-render with the arguments and extra environment entries ("NAME=value"); standard
  // input is empty and both outputs go to files, so that neither is a terminal.
  // With errTerminal, standard error is that terminal instead (err stays empty).
  // With workDir, it runs in that folder. A run that outlasts timeLimit is killed and fails the
  // test, so that a hanging tm1-render cannot hold the suite.
  RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                const char* errTerminal = nullptr, const char* workDir = nullptr) {
    const std::string binary = renderBinary();
    std::vector<std::string> argStrings = {binary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = path("stdout.txt"), errPath = path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (workDir) posix_spawn_file_actions_addchdir_np(&actions, workDir);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errTerminal) {
      posix_spawn_file_actions_addopen(&actions, 2, errTerminal, O_RDWR | O_NOCTTY, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    RunResult result;
    pid_t pid;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << binary;
      return result;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        result.timedOut = true;
        ADD_FAILURE() << binary << " did not end within its time limit";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    if (!errTerminal) result.err = readFile(errPath);
    return result;
  }

  std::string dir;
  std::chrono::seconds timeLimit{120};
};

}  // namespace
