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

#include "tests/common/program_run.h"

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

using tm1test::Audio;
using tm1test::readAudio;
using tm1test::readFile;
using tm1test::RunResult;

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RenderRunTest : public tm1test::ScratchFolderTest {
 protected:
  RenderRunTest() : ScratchFolderTest("tm1-render-test") {}

  // Runs tm1-render with the arguments and extra environment entries ("NAME=value"); standard
  // input is empty and both outputs go to files, so that neither is a terminal.
  // With errTerminal, standard error is that terminal instead (err stays empty).
  // With workDir, it runs in that folder. A run that outlasts timeLimit is killed and fails the
  // test, so that a hanging tm1-render cannot hold the suite.
  RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                const char* errTerminal = nullptr, const char* workDir = nullptr) {
    tm1test::ProgramRun run;
    run.program = renderBinary();
    run.args = args;
    run.env = env;
    for (char** e = environ; *e; ++e) run.env.push_back(*e);
    run.outPath = path("stdout.txt");
    run.errPath = path("stderr.txt");
    run.errTerminal = errTerminal;
    run.workDir = workDir;
    run.timeLimit = timeLimit;
    return tm1test::runProgram(run);
  }

  std::chrono::seconds timeLimit{120};
};

}  // namespace
