// Listing a folder with FindFirstFile/FindNextFile over "<folder>\*.*".
#include "host/platform/directory_listing.h"

#include <windows.h>

#include <string>

bool visitDirectory(const char* folder, DirectoryVisitor visit, void* context) {
  std::string pattern(folder);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;  // no such folder, or not readable
  do {
    visit(context, entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return true;
}
