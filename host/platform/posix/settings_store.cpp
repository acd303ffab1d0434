#include "host/platform/settings_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::string();
  std::string path(home);
  if (path.back() != '/') path += '/';
  return path + ".config";
}

// Makes path and every missing parent. Folders the system needs are made private (0700), as
// the config home is expected to be.
bool makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string filePath(const char* folder, const char* name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

// Whether name is one of writeSettingsFile's temporary files: ".<value name>.XXXXXX", the six
// characters being mkostemp's letters and digits.
bool isOurTemporaryName(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 9 || name[0] != '.' || name[length - 7] != '.') return false;
  for (size_t i = 1; i < length - 7; ++i)
    if (name[i] == '.') return false;
  for (size_t i = length - 6; i < length; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes the temporary files of writes that never finished (the process was killed between
// making one and renaming it): regular files of our naming last changed more than a minute ago,
// so that a write going on in another process keeps its file.
void removeStaleTemporaries(const char* folder) {
  DIR* listing = opendir(folder);
  if (listing == nullptr) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    if (!isOurTemporaryName(entry->d_name)) continue;
    const std::string path = filePath(folder, entry->d_name);
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < now - 60)
      unlink(path.c_str());
  }
  closedir(listing);
}

}  // namespace

bool openSettingsFolder(const char* relativeFolder, char* folder, int folderSize, bool* created) {
  std::string path = configHome();
  if (path.empty()) return false;
  if (path.back() != '/') path += '/';
  path += relativeFolder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (folderSize <= 0 || path.size() >= static_cast<size_t>(folderSize)) return false;

  struct stat info;
  const bool existed = stat(path.c_str(), &info) == 0;
  if (existed && !S_ISDIR(info.st_mode)) return false;
  if (!existed && !makeFolders(path)) return false;
  std::memcpy(folder, path.c_str(), path.size() + 1);
  if (created != nullptr) *created = !existed;
  return true;
}

// The value goes to a new temporary file in the folder, which then replaces the value's name in
// one step: a symlink or other file at that name is replaced, never followed or opened, and a
// crash mid-write leaves the old value or the new one, never part of one. The temporary files
// such crashes left are removed first.
bool writeSettingsFile(const char* folder, const char* name, const void* data, int size) {
  if (size < 0) return false;
  removeStaleTemporaries(folder);
  const std::string target = filePath(folder, name);
  std::string temporary = filePath(folder, ".") + name + ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  int written = 0;
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, static_cast<size_t>(size - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<int>(n);
  }
  const bool synced = written == size && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!synced || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool readSettingsFile(const char* folder, const char* name, void* buffer, int capacity, int* size) {
  if (capacity < 0) return false;
  // Without O_NONBLOCK a FIFO at the value's name would wait for a writer.
  const int fd = open(filePath(folder, name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  // Read one byte past the capacity to tell a value that does not fit from one that just fits;
  // the extra byte goes to a scratch byte, never into the caller's buffer.
  auto* bytes = static_cast<char*>(buffer);
  int total = 0;
  bool tooLong = false;
  while (true) {
    if (total == capacity) {
      char extra;
      ssize_t n;
      do n = read(fd, &extra, 1); while (n < 0 && errno == EINTR);
      tooLong = n != 0;  // more data, or an error: either way not a usable value
      break;
    }
    const ssize_t n = read(fd, bytes + total, static_cast<size_t>(capacity - total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  close(fd);
  if (tooLong) return false;
  if (size != nullptr) *size = total;
  return true;
}
