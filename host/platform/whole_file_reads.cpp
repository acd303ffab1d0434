// The whole-file reads and the regular-file stream, the same on every platform, on the platform's RegularFile.
#include "host/platform/whole_file.h"

#include <new>

#include "host/platform/regular_file.h"

// Opens a regular file as a stdio stream, or reads its start, a split start or its whole content
// into memory. Each read builds a local RegularFile, whose constructor fills the status; a refused
// open returns that status before anything is read. A file shorter than the buffers still counts
// as success, so callers must look at the count or the vector's size.
std::FILE* openRegularStream(const char* path, WholeFileStatus* status) {
  WholeFileStatus ignored;
  if (status == nullptr) status = &ignored;
  const int fd = openRegularFile(path, status);
  if (fd < 0) return nullptr;
  std::FILE* stream = streamOfDescriptor(fd);
  // The open left *status at kRead, so it must be overwritten here. streamOfDescriptor has already
  // closed fd; closing it again could hit an unrelated descriptor.
  if (stream == nullptr) *status = WholeFileStatus::kReadFailed;
  return stream;
}

WholeFileStatus readFileStart(const char* path, unsigned char* out, size_t size, size_t* got) {
  *got = 0;
  WholeFileStatus status;
  RegularFile file(path, &status);
  if (!file.isOpen()) return status;
  const long long n = file.readUpTo(out, size);
  if (n < 0) return WholeFileStatus::kReadFailed;
  *got = static_cast<size_t>(n);
  return WholeFileStatus::kRead;
}

WholeFileStatus readFileSplit(const char* path, unsigned char* head, size_t headSize,
                              unsigned char* body, size_t bodySize, size_t* got) {
  *got = 0;
  WholeFileStatus status;
  RegularFile file(path, &status);
  if (!file.isOpen()) return status;
  const long long n = file.readUpTo(head, headSize);
  if (n < 0) return WholeFileStatus::kReadFailed;
  *got = static_cast<size_t>(n);
  // A short head means the file has ended, and body stays untouched. With headSize 10 and bodySize
  // 20, a 6-byte file gives *got 6 and a 25-byte file gives 10 + 15 = 25.
  if (*got < headSize) return WholeFileStatus::kRead;
  const long long m = file.readUpTo(body, bodySize);
  if (m < 0) return WholeFileStatus::kReadFailed;
  *got += static_cast<size_t>(m);
  return WholeFileStatus::kRead;
}

WholeFileStatus readWholeFile(const char* path, size_t maxSize, std::vector<unsigned char>& out) {
  out.clear();
  WholeFileStatus status;
  RegularFile file(path, &status);
  if (!file.isOpen()) return status;
  long long length;
  if (!file.size(&length)) return WholeFileStatus::kReadFailed;
  // Compared at full width before the cast to size_t, which could cut off a large length where
  // size_t has 32 bits. A length equal to maxSize is accepted.
  if (length < 0 || static_cast<unsigned long long>(length) > maxSize)
    return WholeFileStatus::kTooLarge;
  const size_t size = static_cast<size_t>(length);
  try {
    out.resize(size);
  } catch (const std::bad_alloc&) {
    out.clear();
    return WholeFileStatus::kOutOfMemory;
  }
  // A file that shrinks while it is read ends where it ends; one that grows is read to the size
  // it had when it was opened.
  const long long used = file.readUpTo(out.data(), size);
  if (used < 0) {
    out.clear();
    return WholeFileStatus::kReadFailed;
  }
  // Drops the zero bytes that resize put past the data: 100 bytes expected and 60 read leaves 60
  // elements.
  out.resize(static_cast<size_t>(used));
  return WholeFileStatus::kRead;
}
