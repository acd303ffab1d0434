// Loading a shared library and looking up its symbols, as a host loads a plug-in.
#pragma once

#include <string>

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Opens the library file at path, absolute or relative to the working folder (a bare file name
  // is the file in the working folder, never a name for the loader's search path; on Windows a
  // drive letter and either slash are taken); false with error() set when it cannot be loaded.
  bool open(const std::string& path);
  // The address of an exported symbol, or null.
  void* symbol(const char* name) const;
  // Unloads the library (also done by the destructor).
  void close();
  bool isOpen() const { return handle != nullptr; }
  const std::string& error() const { return lastError; }

 private:
  void* handle = nullptr;
  std::string lastError;
};
