// The machine-wide application-data folder from the shell, and the DLL's own file name.
#include "host/platform/platform_paths.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

namespace {

bool copyFitting(const char* text, char* out, int outSize) {
  const size_t length = std::strlen(text);
  if (outSize <= 0 || length >= static_cast<size_t>(outSize)) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

}  // namespace

bool isFolderPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The shell names exactly one such folder (CSIDL_COMMON_APPDATA, without the create flag); it is
// used whether or not subfolder exists in it, and only a failing shell gives no folder.
bool findDataFolder(const char* /*subfolder*/, char* out, int outSize) {
  char folder[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
    return false;
  return copyFitting(folder, out, outSize);
}

// The module that holds this function: the plug-in DLL when linked into it, else the program.
bool ownModulePath(char* out, int outSize) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ownModulePath), &module))
    return false;
  char name[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(module, name, sizeof name);
  // A name that filled the buffer was cut by the system.
  if (length == 0 || length >= sizeof name) return false;
  return copyFitting(name, out, outSize);
}
