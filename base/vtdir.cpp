/*
 * Takes a snapshot of one folder and hands out its entries by index. listDirectory drops the old
 * listing, stores the folder path and gives visitDirectory the addEntry callback with entries as
 * its context. getEntryName and getEntryPath read only that copy, so a change on disk shows after
 * another listDirectory.
 */
#include "base/vtdir.h"

#include <cstring>

#include "host/platform/directory_listing.h"

namespace {

void addEntry(void* context, const char* name, bool isDirectory) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
  const size_t length = std::strlen(name);
  if (length >= sizeof(DirEntry::name)) return;  // cannot be held; never cut into another name
  DirEntry entry{};
  std::memcpy(entry.name, name, length + 1);
  entry.isDirectory = isDirectory ? 1 : 0;
  // The cast is unchecked: context must be the GrowableArray<DirEntry> that listDirectory passes.
  static_cast<GrowableArray<DirEntry>*>(context)->append(entry);
}

}  // namespace

vtdir::vtdir() : entries(32, 1, 16) { folder[0] = '\0'; }

vtdir::~vtdir() = default;

int vtdir::listDirectory(const char* folderPath) {
  entries.clear();
  // With the clear above, this leaves nothing of the previous listing when the path is null or too
  // long.
  folder[0] = '\0';
  if (folderPath == nullptr) return 0;
  size_t length = std::strlen(folderPath);
  if (length >= sizeof folder) return 0;
  std::memcpy(folder, folderPath, length + 1);
  // One trailing separator is dropped, but the root folder keeps its only one.
  if (length > 1 && folder[length - 1] == kPathSeparator) folder[--length] = '\0';
  if (length == 0) return 0;
  if (!visitDirectory(folder, addEntry, &entries)) return 0;
  return entries.count();
}

int vtdir::getEntryName(int index, char* buffer, bool* isDirectory, int bufferSize) const {
  if (index < 0 || index >= entries.count() || buffer == nullptr) return 0;
  const DirEntry& entry = entries[index];
  const size_t length = std::strlen(entry.name);
  // The sign is tested first because the cast would turn a negative size into a huge one. A
  // 5-character name needs 6 bytes, for the terminating zero.
  if (bufferSize <= 0 || length >= static_cast<size_t>(bufferSize)) return 0;
  std::memcpy(buffer, entry.name, length + 1);
  if (isDirectory != nullptr) *isDirectory = entry.isDirectory != 0;
  return static_cast<int>(length);
}

int vtdir::getEntryPath(int index, char* buffer, bool* isDirectory, int bufferSize) const {
  if (index < 0 || index >= entries.count() || buffer == nullptr) return 0;
  const DirEntry& entry = entries[index];
  const size_t folderLength = std::strlen(folder);
  // A stored root folder still ends in its separator, so the name must follow it directly.
  const bool needsSeparator = folderLength > 0 && folder[folderLength - 1] != kPathSeparator;
  const size_t nameLength = std::strlen(entry.name);
  const size_t length = folderLength + (needsSeparator ? 1 : 0) + nameLength;
  if (bufferSize <= 0 || length >= static_cast<size_t>(bufferSize)) return 0;
  std::memcpy(buffer, folder, folderLength);
  size_t at = folderLength;
  if (needsSeparator) buffer[at++] = kPathSeparator;
  std::memcpy(buffer + at, entry.name, nameLength + 1);
  if (isDirectory != nullptr) *isDirectory = entry.isDirectory != 0;
  return static_cast<int>(length);
}
