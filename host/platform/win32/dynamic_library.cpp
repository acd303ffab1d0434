// Loading a plug-in DLL with LoadLibrary, as a Windows host does.
#include "host/platform/dynamic_library.h"

#include <windows.h>

namespace {

std::string lastErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  if (message.empty()) message = "cannot load library (error " + std::to_string(code) + ")";
  return message;
}

}  // namespace

DynamicLibrary::~DynamicLibrary() { close(); }

bool DynamicLibrary::open(const std::string& path) {
  close();
  // The full path, so the loader takes exactly this file and never searches for the name; the
  // altered search path lets the plug-in find libraries of its own that lie beside it.
  char full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) {
    lastError = "cannot resolve the path " + path;
    return false;
  }
  // No "cannot load" dialog from the system: the failure is reported to the caller instead (for
  // this thread only, so that the rest of the process keeps its own mode).
  DWORD oldMode = 0;
  const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();
  if (quiet) SetThreadErrorMode(oldMode, nullptr);
  if (!module) {
    lastError = lastErrorText(error);
    return false;
  }
  handle = reinterpret_cast<void*>(module);
  lastError.clear();
  return true;
}

void* DynamicLibrary::symbol(const char* name) const {
  if (!handle) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void DynamicLibrary::close() {
  if (handle) FreeLibrary(static_cast<HMODULE>(handle));
  handle = nullptr;
}
