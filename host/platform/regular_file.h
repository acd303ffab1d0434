// The seam under the whole-file reads: a regular file open for reading, as each platform opens
// and reads it. whole_file_reads.cpp builds the reads on it once for every platform; posix/ and
// win32/ implement it. Only the platform's own sources use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/platform/whole_file.h"

class RegularFile {
 public:
  // Opens path with openRegularFile's refusals; *status is kRead when the file is open.
  RegularFile(const char* path, WholeFileStatus* status);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool isOpen() const { return handle != kClosed; }
  // Reads up to size bytes; the count read (less at the end of the file), -1 on an error.
  long long readUpTo(unsigned char* out, size_t size);
  // The file's size now; false on an error.
  bool size(long long* bytes);

 private:
  static constexpr intptr_t kClosed = -1;
  intptr_t handle = kClosed;  // the descriptor, or the Windows handle
};

// A stream for binary reading that owns the descriptor fd; nullptr, with fd closed, when none
// could be made.
std::FILE* streamOfDescriptor(int fd);
