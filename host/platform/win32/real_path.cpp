#include "host/platform/real_path.h"

#include <windows.h>

#include <cstring>

namespace {

// The final path of what path names (links and junctions followed) into out; false when it
// cannot be opened or the path does not fit.
bool resolve(const char* path, char* out, DWORD outSize) {
  if (!path || !*path) return false;
  // Folders open only with backup semantics; nothing is read or written.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD length = GetFinalPathNameByHandleA(handle, out, outSize, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  return length > 0 && length < outSize;
}

}  // namespace

bool resolvesInside(const char* path, const char* folder) {
  char resolvedPath[4 * MAX_PATH], resolvedFolder[4 * MAX_PATH];
  if (!resolve(path, resolvedPath, sizeof resolvedPath) ||
      !resolve(folder, resolvedFolder, sizeof resolvedFolder))
    return false;
  size_t length = std::strlen(resolvedFolder);
  if (length > 0 && resolvedFolder[length - 1] == '\\') length--;  // a drive's root
  return _strnicmp(resolvedPath, resolvedFolder, length) == 0 && resolvedPath[length] == '\\' &&
         resolvedPath[length + 1] != '\0';
}
