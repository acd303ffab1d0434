#include "host/platform/real_path.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The resolved path into out (PATH_MAX bytes); false when it cannot be resolved.
bool resolve(const char* path, char* out) { return path && *path && realpath(path, out) != nullptr; }

// Whether path is written as folder, one '/' and the name of an entry (no further '/'), and
// names something that is not a link: then it lies in folder whatever folder itself resolves
// to, and nothing needs resolving (the common case, one system call).
bool plainEntryOf(const char* path, const char* folder) {
  size_t length = std::strlen(folder);
  while (length > 0 && folder[length - 1] == '/') length--;
  if (length == 0 || std::strncmp(path, folder, length) != 0 || path[length] != '/') return false;
  const char* name = path + length + 1;
  if (!*name || std::strchr(name, '/') || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0)
    return false;
  struct stat info;
  return lstat(path, &info) == 0 && !S_ISLNK(info.st_mode);
}

}  // namespace

bool resolvesInside(const char* path, const char* folder) {
  if (!path || !folder) return false;
  if (plainEntryOf(path, folder)) return true;
  char resolvedPath[PATH_MAX], resolvedFolder[PATH_MAX];
  if (!resolve(path, resolvedPath) || !resolve(folder, resolvedFolder)) return false;
  size_t length = std::strlen(resolvedFolder);
  if (length > 0 && resolvedFolder[length - 1] == '/') length--;  // the root folder
  return std::strncmp(resolvedPath, resolvedFolder, length) == 0 && resolvedPath[length] == '/' &&
         resolvedPath[length + 1] != '\0';
}
