// The settings as a registry key under HKEY_CURRENT_USER\Software, one registry value per setting.
#include "host/platform/settings_store.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// "Vantrel/Tidemill1" becomes the key path "Software\Vantrel\Tidemill1".
std::string keyPath(const char* relativeFolder) {
  std::string path = "Software\\";
  for (const char* c = relativeFolder; *c; ++c) path += *c == '/' ? '\\' : *c;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// Opens the key, creating it when missing (non-volatile, all access). created tells which.
bool openKey(const char* key, HKEY& handle, bool* created) {
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &handle, &disposition) != ERROR_SUCCESS)
    return false;
  if (created != nullptr) *created = disposition == REG_CREATED_NEW_KEY;
  return true;
}

}  // namespace

bool openSettingsFolder(const char* relativeFolder, char* folder, int folderSize, bool* created) {
  const std::string key = keyPath(relativeFolder);
  if (folderSize <= 0 || key.size() >= static_cast<size_t>(folderSize)) return false;
  HKEY handle;
  if (!openKey(key.c_str(), handle, created)) return false;
  RegCloseKey(handle);
  std::memcpy(folder, key.c_str(), key.size() + 1);
  return true;
}

bool writeSettingsFile(const char* folder, const char* name, const void* data, int size) {
  if (size < 0) return false;
  HKEY handle;
  if (!openKey(folder, handle, nullptr)) return false;
  const LONG result = RegSetValueExA(handle, name, 0, REG_SZ, static_cast<const BYTE*>(data),
                                     static_cast<DWORD>(size));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

bool readSettingsFile(const char* folder, const char* name, void* buffer, int capacity, int* size) {
  if (capacity < 0) return false;
  HKEY handle;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, folder, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return false;
  // The registry keeps strings as UTF-16 and hands them to the narrow call with a terminator
  // added when the stored data has none: a full-size field as written reads back one byte longer.
  // So the value is read with room for that byte, which is dropped again when it is the added
  // zero. The type is not examined; anything longer does not fit and counts as absent.
  std::vector<unsigned char> scratch(static_cast<size_t>(capacity) + 1);
  DWORD length = static_cast<DWORD>(scratch.size());
  const LONG result = RegQueryValueExA(handle, name, nullptr, nullptr, scratch.data(), &length);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || length > scratch.size()) return false;
  if (length == scratch.size()) {
    if (scratch[capacity] != 0) return false;
    length = static_cast<DWORD>(capacity);
  }
  std::memcpy(buffer, scratch.data(), length);
  if (size != nullptr) *size = static_cast<int>(length);
  return true;
}
