/*
 * Answers where things lie on disk: whether a path is a folder, which shared data folder holds a
 * given subfolder, and the path of the module this code is linked into. Results go into the
 * caller's buffer through copyFitting, so a path that does not fit is a failure and is never cut
 * short.
 */
#include "host/platform/platform_paths.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool isFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text needs no terminator of its own, and one byte is kept for the one added here: length 10
// needs outSize 11. On false, out is left untouched.
bool copyFitting(const char* text, size_t length, char* out, int outSize) {
  if (outSize <= 0 || length >= static_cast<size_t>(outSize)) return false;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return true;
}

}  // namespace

bool isFolderPath(const char* path) { return path != nullptr && isFolder(path); }

// Writes the folder from the list, without subfolder appended. Earlier entries win, and one whose
// path does not fit in out is passed over like one that lacks the subfolder.
bool findDataFolder(const char* subfolder, char* out, int outSize) {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  if (dirs == nullptr || dirs[0] == '\0') dirs = "/usr/local/share:/usr/share";
  const char* start = dirs;
  while (true) {
    const char* end = std::strchr(start, ':');
    const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    // Empty and relative entries are skipped, so the answer does not depend on the working folder.
    if (length > 0 && start[0] == '/') {
      std::string folder(start, length);
      std::string probe = folder;
      if (probe.back() != '/') probe += '/';
      probe += subfolder;
      if (isFolder(probe) && copyFitting(start, length, out, outSize)) return true;
    }
    if (end == nullptr) return false;
    start = end + 1;
  }
}

bool ownModulePath(char* out, int outSize) {
  Dl_info info;
  // The function's own address makes dladdr report the library or program that contains it.
  if (dladdr(reinterpret_cast<void*>(&ownModulePath), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    // A library opened by a relative path reports that path; resolve it while the working
    // folder is still the one it was opened from.
    if (info.dli_fname[0] != '/') {
      char* resolved = realpath(info.dli_fname, nullptr);
      if (resolved != nullptr) {
        const bool fits = copyFitting(resolved, std::strlen(resolved), out, outSize);
        std::free(resolved);
        return fits;
      }
    }
    return copyFitting(info.dli_fname, std::strlen(info.dli_fname), out, outSize);
  }
  // The main program reports no name of its own through dladdr.
  char buffer[4096];
  // readlink adds no terminator and cuts silently, so a completely filled buffer counts as too
  // long.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer)) return false;
  return copyFitting(buffer, static_cast<size_t>(length), out, outSize);
}
