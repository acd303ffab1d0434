// The entries of one folder: names and whether each is a folder.
//
// Paths that do not fit: a folder of kMaxPath or more characters lists nothing (0 entries);
// getEntryName and getEntryPath return 0 and write nothing when the text does not fit the
// output buffer (bufferSize bytes, kMaxPath unless told otherwise).
#pragma once

#include "base/growable_array.h"
#include "base/paths.h"

struct DirEntry {
  char name[kMaxPath];  // zero-terminated, within the folder
  char isDirectory;     // 1 for a folder, 0 for a file
};
static_assert(sizeof(DirEntry) == 261, "DirEntry records are 261 bytes");

class vtdir {
 public:
  vtdir();
  virtual ~vtdir();
  vtdir(const vtdir&) = delete;
  vtdir& operator=(const vtdir&) = delete;

  // Replaces the listing with the entries of folder (a trailing separator is allowed), in the
  // order the file system gives them, without "." and "..". Returns the number of entries;
  // 0 for a folder that does not exist or cannot be read.
  int listDirectory(const char* folderPath);

  // Writes the name of entry index into buffer and its folder flag into *isDirectory (when
  // given). Returns the name's length; 0, writing nothing, for an index out of range.
  int getEntryName(int index, char* buffer, bool* isDirectory = nullptr,
                   int bufferSize = kMaxPath) const;

  // As getEntryName, but writes the folder, one separator and the name.
  int getEntryPath(int index, char* buffer, bool* isDirectory = nullptr,
                   int bufferSize = kMaxPath) const;

  int count() const { return entries.count(); }

  GrowableArray<DirEntry> entries;
  char folder[kMaxPath];  // of the last listing, without a trailing separator
};
