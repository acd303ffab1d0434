#include "base/paths.h"

#include <cstdarg>
#include <cstring>

#include "host/platform/platform_paths.h"

namespace {

// Appends component to path (of length length), with a separator when needed. False when the
// result would not fit into kMaxPath characters; path is then untouched.
bool appendTo(char* path, size_t& length, const char* component) {
  const bool needsSeparator = length > 0 && path[length - 1] != kPathSeparator;
  const size_t componentLength = std::strlen(component);
  const size_t total = length + (needsSeparator ? 1 : 0) + componentLength;
  if (total >= static_cast<size_t>(kMaxPath)) return false;
  if (needsSeparator) path[length++] = kPathSeparator;
  std::memcpy(path + length, component, componentLength + 1);
  length = total;
  return true;
}

// The primary location under the application-data folder, else the fallback beside the library.
const char* findLocation(char* buffer, const char* primary, const char* fallback) {
  if (findDataFolder("Vantrel/TM1", buffer, kMaxPath)) {
    if (!appendPath(buffer, primary)) buffer[0] = '\0';
    return buffer;
  }
  buffer[0] = '\0';
  if (!ownModulePath(buffer, kMaxPath)) return buffer;
  char* lastSeparator = std::strrchr(buffer, kPathSeparator);
  if (lastSeparator == nullptr) {
    buffer[0] = '\0';
    return buffer;
  }
  lastSeparator[1] = '\0';
  // The library folder ends in a separator, so the fallback is appended directly.
  const size_t length = static_cast<size_t>(lastSeparator + 1 - buffer);
  const size_t fallbackLength = std::strlen(fallback);
  if (length + fallbackLength >= static_cast<size_t>(kMaxPath)) {
    buffer[0] = '\0';
    return buffer;
  }
  std::memcpy(buffer + length, fallback, fallbackLength + 1);
  return buffer;
}

}  // namespace

bool appendPath(char* path, const char* component) {
  size_t length = std::strlen(path);
  if (appendTo(path, length, component)) return true;
  path[0] = '\0';
  return false;
}

bool joinPath(char* out, ...) {
  out[0] = '\0';
  size_t length = 0;
  bool fits = true;
  va_list components;
  va_start(components, out);
  while (const char* component = va_arg(components, const char*)) {
    if (!appendTo(out, length, component)) {
      fits = false;
      break;
    }
  }
  va_end(components);
  if (!fits) out[0] = '\0';
  return fits;
}

// Each thread has its own buffer for each location: hosts construct effects in parallel, and
// each construction asks for the default bank. A thread's next request for the same location
// replaces what its last one returned.
const char* defaultBankPath() {
  thread_local char buffer[kMaxPath];
  return findLocation(buffer, "Vantrel/TM1/Presets/default.fxb", "TM1/Presets/default.fxb");
}

const char* skinsFolderPath() {
  thread_local char buffer[kMaxPath];
  return findLocation(buffer, "Vantrel/TM1/Skins", "Skins");
}
