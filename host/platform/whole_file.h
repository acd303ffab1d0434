// Reading a whole file that comes from outside (a bank, a skin, a bitmap, a wizard file) into
// memory. The file is opened without blocking, and anything that is not a regular file (a FIFO,
// a device, a folder) is refused before a byte is read, so that a stray special file where a
// bank or a skin is expected cannot hang the host. The size is checked against the caller's
// limit before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

enum class WholeFileStatus {
  kRead,         // out holds the whole file
  kCannotOpen,   // missing, or not allowed
  kNotRegular,   // a FIFO, device, socket or folder
  kTooLarge,     // larger than the caller's limit
  kReadFailed,   // an error while reading
  kOutOfMemory,  // no memory for its contents
};

// Opens the regular file at path for reading, with the same refusals (kCannotOpen, kNotRegular,
// kReadFailed into *status); the descriptor reads blocking from then on. -1 when refused.
int openRegularFile(const char* path, WholeFileStatus* status);

// openRegularFile as a stream for binary reading, which owns the file; nullptr when refused, or
// (kReadFailed) when no stream could be made.
std::FILE* openRegularStream(const char* path, WholeFileStatus* status);

// Whether path names a regular file (symbolic links followed), found without opening it.
bool isRegularFile(const char* path);

// Reads the regular file at path, at most maxSize bytes, into out (replaced; empty on failure).
WholeFileStatus readWholeFile(const char* path, size_t maxSize, std::vector<unsigned char>& out);

// Writes size bytes as the whole new content of the file at path: into a new temporary file
// beside it (".<name>.XXXXXX"), flushed to disk, which then replaces path in one step. Whatever
// fails (a full disk, a size limit, a crash mid-write), path keeps its old content whole or gets
// the new one, never part of one; a temporary file left by a failure is removed. A link at path
// is replaced, not followed. False on failure, with a one-line reason in *reason when given.
bool replaceWholeFile(const char* path, const void* data, size_t size, std::string* reason);

// Reads the first bytes of the regular file at path, at most size of them, into out; *got is
// how many were read. The same refusals as readWholeFile, without reading the rest.
WholeFileStatus readFileStart(const char* path, unsigned char* out, size_t size, size_t* got);

// Reads the first bytes of the regular file at path into head (headSize of them) and the bytes
// after them into body (at most bodySize), in one pass; *got is how many were read in all (body
// holds got - headSize of them when got > headSize). The same refusals as readFileStart.
WholeFileStatus readFileSplit(const char* path, unsigned char* head, size_t headSize,
                              unsigned char* body, size_t bodySize, size_t* got);
