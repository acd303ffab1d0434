/*
 * Reads regular files and replaces files in one step. The read functions go through
 * openRegularFile, which turns away folders, FIFOs and devices, and they hold its result in a
 * Descriptor so that it is closed on every way out. Results come back as a status, with byte
 * counts or a vector beside it. replaceWholeFile works the other way round: it fills a temporary
 * file next to the target, syncs it and renames it over the target.
 */
#include "host/platform/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

// Closes its descriptor at the end of the scope; a negative fd means there is nothing to close.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

// The caller owns the returned descriptor. The status starts as kCannotOpen, which covers both the
// empty path and a failed open.
int openRegularFile(const char* path, WholeFileStatus* status) {
  WholeFileStatus ignored;
  if (status == nullptr) status = &ignored;
  *status = WholeFileStatus::kCannotOpen;
  if (path == nullptr || path[0] == '\0') return -1;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor file{open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return -1;
  struct stat info;
  // The check is made on the open descriptor, not the path, so the file tested is the one that
  // will be read even if the name is replaced meanwhile.
  if (fstat(file.fd, &info) != 0) {
    *status = WholeFileStatus::kReadFailed;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    *status = WholeFileStatus::kNotRegular;
    return -1;
  }
  // O_NONBLOCK was needed only for the open; the caller gets an ordinary blocking descriptor.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *status = WholeFileStatus::kReadFailed;
    return -1;
  }
  *status = WholeFileStatus::kRead;
  const int fd = file.fd;
  // Ownership passes to the caller here; without the -1 the destructor would close the descriptor
  // being returned.
  file.fd = -1;
  return fd;
}

std::FILE* openRegularStream(const char* path, WholeFileStatus* status) {
  WholeFileStatus ignored;
  if (status == nullptr) status = &ignored;
  const int fd = openRegularFile(path, status);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    // A failed fdopen does not take over the descriptor, so it must be closed here. On success,
    // fclose on the stream closes it.
    close(fd);
    *status = WholeFileStatus::kReadFailed;
  }
  return stream;
}

bool isRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Reads up to size bytes from fd into out, retrying after signals; -1 on an error.
long readUpTo(int fd, unsigned char* out, size_t size) {
  size_t used = 0;
  while (used < size) {
    const ssize_t n = read(fd, out + used, size - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  return static_cast<long>(used);
}

}  // namespace

// A file shorter than size is no error: the status is kRead and got tells how many bytes of out
// are valid.
WholeFileStatus readFileStart(const char* path, unsigned char* out, size_t size, size_t* got) {
  *got = 0;
  WholeFileStatus status;
  Descriptor file{openRegularFile(path, &status)};
  if (file.fd < 0) return status;
  const long n = readUpTo(file.fd, out, size);
  if (n < 0) return WholeFileStatus::kReadFailed;
  *got = static_cast<size_t>(n);
  return WholeFileStatus::kRead;
}

WholeFileStatus readFileSplit(const char* path, unsigned char* head, size_t headSize,
                              unsigned char* body, size_t bodySize, size_t* got) {
  *got = 0;
  WholeFileStatus status;
  Descriptor file{openRegularFile(path, &status)};
  if (file.fd < 0) return status;
  const long n = readUpTo(file.fd, head, headSize);
  if (n < 0) return WholeFileStatus::kReadFailed;
  *got = static_cast<size_t>(n);
  // A short head means the file has ended, so body stays untouched. With headSize 16, a 10-byte
  // file gives got 10, and a 50-byte file with bodySize 100 gives 16 + 34 = 50.
  if (*got < headSize) return WholeFileStatus::kRead;
  const long m = readUpTo(file.fd, body, bodySize);
  if (m < 0) return WholeFileStatus::kReadFailed;
  *got += static_cast<size_t>(m);
  return WholeFileStatus::kRead;
}

WholeFileStatus readWholeFile(const char* path, size_t maxSize, std::vector<unsigned char>& out) {
  out.clear();
  WholeFileStatus status;
  Descriptor file{openRegularFile(path, &status)};
  if (file.fd < 0) return status;
  struct stat info;
  if (fstat(file.fd, &info) != 0) return WholeFileStatus::kReadFailed;
  // A file of exactly maxSize bytes is still accepted. The negative check comes first because the
  // cast would turn such a size into a huge one.
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxSize)
    return WholeFileStatus::kTooLarge;
  const size_t size = static_cast<size_t>(info.st_size);
  try {
    out.resize(size);
  } catch (const std::bad_alloc&) {
    out.clear();
    return WholeFileStatus::kOutOfMemory;
  }
  // A file that shrinks while it is read ends where it ends; one that grows is read to the size
  // it had when it was opened.
  const long used = readUpTo(file.fd, out.data(), size);
  if (used < 0) {
    out.clear();
    return WholeFileStatus::kReadFailed;
  }
  out.resize(static_cast<size_t>(used));
  return WholeFileStatus::kRead;
}

// On failure the target keeps its old contents, and reason, if given, receives the system's error
// text.
bool replaceWholeFile(const char* path, const void* data, size_t size, std::string* reason) {
  const std::string target = path ? path : "";
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto fail = [&](int error) {
    if (reason) *reason = std::strerror(error);
    return false;
  };
  // An empty path, or one that ends in '/', names no file.
  if (name.empty()) return fail(EINVAL);
  // The temporary file lies in the target's own folder because rename cannot cross file systems:
  // "a/b.txt" is written as "a/.b.txt." plus six characters chosen by mkostemp.
  std::string temporary = folder + "." + name + ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return fail(errno);
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  int error = 0;
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so it is reported as a full disk instead of
      // looping forever.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The new file keeps the old one's permissions; a file that was not there gets rw-r--r--
  // (the temporary file is made private).
  struct stat old;
  const mode_t mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0644;
  // From here on the first error is kept and later steps are skipped, except close, which must run
  // in any case. Syncing before the rename keeps a system crash from leaving the new name on
  // unwritten data.
  if (!error && fchmod(fd, mode) != 0) error = errno;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    // The code saved in error is used because unlink may change errno.
    return fail(error);
  }
  return true;
}
