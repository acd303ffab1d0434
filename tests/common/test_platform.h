// What the tests need of the machine they run on, the same on Linux and on Windows (under Wine):
// the environment, fresh temporary folders, the built plug-in's path and standard error captured
// into a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tm1test {

// Sets the environment variable name to value; a null value removes it.
inline void setEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value ? value : "");  // an empty value removes the variable
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// A new, empty folder in base (by default the system's temporary folder), named
// prefix-<random>; empty when none could be made.
inline std::filesystem::path makeTemporaryFolder(const std::string& prefix,
                                                 std::filesystem::path base = {}) {
  std::random_device seed;
  std::mt19937_64 random(seed() ^ static_cast<uint64_t>(std::rand()));
  std::error_code error;
  if (base.empty()) base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        base / (prefix + "-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(folder, error)) return folder;
  }
  return {};
}

// The plug-in module of the build the tests belong to; on Linux its copy with no data beside it
// (tests/module/), so that the data folders a test sets are the ones it reads.
inline std::string builtPluginPath() {
  const char* dir = std::getenv("TM1_BUILD_DIR");
#if defined(_WIN32)
  return std::string(dir ? dir : ".") + "/Tidemill1.dll";
#else
  return std::string(dir ? dir : ".") + "/tests/module/Tidemill1.so";
#endif
}

// Makes the effect find no default bank. On Linux the data folders are pointed at one that
// does not exist; on Windows the machine-wide folder is the shell's, and the test machine (a
// fresh Wine prefix) holds no bank in it.
inline void useNoDefaultBank() {
#if !defined(_WIN32)
  setEnvironment("XDG_DATA_DIRS", "/nonexistent-tm1-test-data");
#endif
}

// Redirects standard error (file descriptor 2, shared with a loaded plug-in) into a temporary
// file until finish().
class StderrCapture {
 public:
  StderrCapture() {
    folder = makeTemporaryFolder("tm1-stderr");
    path = (folder / "stderr.txt").string();
    std::fflush(stderr);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    savedDescriptor = duplicate(2);
    duplicateOnto(fileDescriptorOf(file), 2);
    std::fclose(file);
  }
  ~StderrCapture() { finish(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Restores standard error and returns everything written meanwhile.
  std::string finish() {
    if (savedDescriptor >= 0) {
      std::fflush(stderr);
      duplicateOnto(savedDescriptor, 2);
      closeDescriptor(savedDescriptor);
      savedDescriptor = -1;
      {
        std::ifstream in(path, std::ios::binary);
        captured.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
    return captured;
  }

 private:
#if defined(_WIN32)
  static int duplicate(int fd) { return _dup(fd); }
  static void duplicateOnto(int fd, int target) { _dup2(fd, target); }
  static void closeDescriptor(int fd) { _close(fd); }
  static int fileDescriptorOf(std::FILE* file) { return _fileno(file); }
#else
  static int duplicate(int fd) { return dup(fd); }
  static void duplicateOnto(int fd, int target) { dup2(fd, target); }
  static void closeDescriptor(int fd) { close(fd); }
  static int fileDescriptorOf(std::FILE* file) { return fileno(file); }
#endif

  std::filesystem::path folder;
  std::string path;
  int savedDescriptor = -1;
  std::string captured;
};

}  // namespace tm1test
