#include "host/platform/dynamic_library.h"

#include <dlfcn.h>

DynamicLibrary::~DynamicLibrary() { close(); }

bool DynamicLibrary::open(const std::string& path) {
  close();
  // RTLD_LOCAL keeps two plug-ins' symbols apart; RTLD_NOW reports missing symbols at load.
  // dlopen searches for a name without a slash: a bare file name means the file here.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* message = dlerror();
    lastError = message ? message : "cannot load library";
    return false;
  }
  lastError.clear();
  return true;
}

void* DynamicLibrary::symbol(const char* name) const {
  return handle ? dlsym(handle, name) : nullptr;
}

void DynamicLibrary::close() {
  if (handle) dlclose(handle);
  handle = nullptr;
}
