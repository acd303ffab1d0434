#include "host/platform/real_path.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The resolved path into out (PATH_MAX bytes); false when it cannot be resolved.
bool resolve(const char* path, char* out) { return path && *path && realpath(path, out) != nullptr; }

}  // namespace

bool resolvesInside(const char* path, const char* folder) {
  char resolvedPath[PATH_MAX], resolvedFolder[PATH_MAX];
  if (!resolve(path, resolvedPath) || !resolve(folder, resolvedFolder)) return false;
  size_t length = std::strlen(resolvedFolder);
  if (length > 0 && resolvedFolder[length - 1] == '/') length--;  // the root folder
  return std::strncmp(resolvedPath, resolvedFolder, length) == 0 && resolvedPath[length] == '/' &&
         resolvedPath[length + 1] != '\0';
}
