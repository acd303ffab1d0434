#include "base/settings.h"

#include <cstring>

#include "base/paths.h"
#include "host/platform/settings_store.h"

namespace {

constexpr const char* kSettingsFolder = "Vantrel/Tidemill1";

// A value name is used as a file name inside the settings folder, so it must not name anything
// else: no separator, not "." or "..", not empty.
bool isPlainName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strchr(name, '/') == nullptr;
}

}  // namespace

bool writeSetting(const char* name, const char* data) {
  if (!isPlainName(name) || data == nullptr) return false;
  char folder[kMaxPath];
  bool created = false;
  if (!openSettingsFolder(kSettingsFolder, folder, kMaxPath, &created)) return false;
  return writeSettingsFile(folder, name, data, kSettingSize);
}

bool writeSettingText(const char* name, const char* text) {
  if (!isPlainName(name) || text == nullptr) return false;
  const size_t length = std::strlen(text);
  if (length >= static_cast<size_t>(kSettingSize)) return false;
  char folder[kMaxPath];
  bool created = false;
  if (!openSettingsFolder(kSettingsFolder, folder, kMaxPath, &created)) return false;
  return writeSettingsFile(folder, name, text, static_cast<int>(length));
}

bool readSetting(const char* name, char* buffer) {
  if (!isPlainName(name) || buffer == nullptr) return false;
  char folder[kMaxPath];
  bool created = false;
  if (!openSettingsFolder(kSettingsFolder, folder, kMaxPath, &created)) return false;
  // A folder this call had to make holds no values.
  if (created) return false;
  int size = 0;
  if (!readSettingsFile(folder, name, buffer, kSettingSize, &size)) return false;
  // Callers use the value as a string: make sure it ends inside the buffer.
  if (std::memchr(buffer, '\0', static_cast<size_t>(size)) == nullptr) {
    buffer[size < kSettingSize ? size : kSettingSize - 1] = '\0';
  }
  return true;
}
