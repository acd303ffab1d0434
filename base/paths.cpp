#include "base/paths.h"

#include <cstdarg>
#include <cstring>

#include "host/platform/platform_paths.h"
#include "host/platform/whole_file.h"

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

// The fallback beside the library into buffer; false (buffer empty) when it cannot be named.
bool besideLibrary(char* buffer, const char* const* fallback) {
  buffer[0] = '\0';
  if (!ownModulePath(buffer, kMaxPath)) return false;
  char* lastSeparator = std::strrchr(buffer, kPathSeparator);
  if (lastSeparator == nullptr) {
    buffer[0] = '\0';
    return false;
  }
  // The library folder ends in a separator, so the fallback follows it directly.
  lastSeparator[1] = '\0';
  size_t length = static_cast<size_t>(lastSeparator + 1 - buffer);
  for (; *fallback != nullptr; ++fallback) {
    if (!appendTo(buffer, length, *fallback)) {
      buffer[0] = '\0';
      return false;
    }
  }
  return true;
}

// The location: on Linux the fallback beside the library when it exists there (a copy a user
// installed for themselves wins over the machine's), else the primary location under the
// application-data folder, else the fallback all the same. On Windows the primary location
// whenever the shell names the application-data folder, else the fallback. Both relative paths
// are given one component at a time and joined with the platform's separator; wantFolder tells
// whether the location is a folder or a file.
const char* findLocation(char* buffer, const char* const* primary, const char* const* fallback,
                         bool wantFolder) {
#if !defined(_WIN32)
  if (besideLibrary(buffer, fallback) &&
      (wantFolder ? isFolderPath(buffer) : isRegularFile(buffer)))
    return buffer;
#else
  (void)wantFolder;
#endif
  char productFolder[kMaxPath];
  size_t productLength = 0;
  productFolder[0] = '\0';
  appendTo(productFolder, productLength, primary[0]);
  appendTo(productFolder, productLength, primary[1]);
  if (!findDataFolder(productFolder, buffer, kMaxPath)) {
    besideLibrary(buffer, fallback);
    return buffer;
  }
  size_t length = std::strlen(buffer);
  for (const char* const* components = primary; *components != nullptr; ++components) {
    if (!appendTo(buffer, length, *components)) {
      buffer[0] = '\0';
      break;
    }
  }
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
  static const char* const primary[] = {"Vantrel", "TM1", "Presets", "default.fxb", nullptr};
  return findLocation(buffer, primary, primary + 1, false);
}

const char* skinsFolderPath() {
  thread_local char buffer[kMaxPath];
  static const char* const primary[] = {"Vantrel", "TM1", "Skins", nullptr};
  return findLocation(buffer, primary, primary + 2, true);
}
