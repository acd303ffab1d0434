// A program run by a test with its outputs caught, and audio files read back: what the tests of
// tm1-render and of the other shipped tools share.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <signal.h>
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

namespace tm1test {

// A test with a fresh folder of its own under TMPDIR (or /tmp), named prefix-XXXXXX, removed
// with everything in it at the end.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(const char* prefix) : prefix(prefix) {}
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;

 private:
  const char* prefix;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  bool timedOut = false;
};

// Interleaved float samples of an audio file.
struct Audio {
  int channels = 0;
  int rate = 0;
  int format = 0;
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
  audio.rate = info.samplerate;
  audio.format = info.format;
  audio.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

// How a program is run: standard input is empty, standard output goes to outPath and standard
// error to errPath (or to the terminal errTerminal, when given: err then stays empty), in workDir
// when given, with exactly the environment env ("NAME=value" entries). A run that outlasts
// timeLimit is killed and fails the test, so that a hanging program cannot hold the suite.
struct ProgramRun {
  std::string program;
  bool searchPath = false;  // the program found through PATH
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string outPath, errPath;
  const char* errTerminal = nullptr;
  const char* workDir = nullptr;
  std::chrono::seconds timeLimit{120};
};

inline RunResult runProgram(const ProgramRun& run) {
  std::vector<std::string> argStrings = {run.program};
  argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = run.env;
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (run.workDir) posix_spawn_file_actions_addchdir_np(&actions, run.workDir);
  posix_spawn_file_actions_addopen(&actions, 1, run.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (run.errTerminal)
    posix_spawn_file_actions_addopen(&actions, 2, run.errTerminal, O_RDWR | O_NOCTTY, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 2, run.errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult result;
  pid_t pid;
  const int spawned =
      run.searchPath
          ? posix_spawnp(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data())
          : posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << run.program;
    return result;
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + run.timeLimit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      ADD_FAILURE() << run.program << " did not end within its time limit";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(run.outPath);
  if (!run.errTerminal) result.err = readFile(run.errPath);
  return result;
}

}  // namespace tm1test
