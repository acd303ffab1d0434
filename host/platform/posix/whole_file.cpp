#include "host/platform/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "host/platform/regular_file.h"

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

int openRegularFile(const char* path, WholeFileStatus* status) {
  WholeFileStatus ignored;
  if (status == nullptr) status = &ignored;
  *status = WholeFileStatus::kCannotOpen;
  if (path == nullptr || path[0] == '\0') return -1;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor file{open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return -1;
  struct stat info;
  if (fstat(file.fd, &info) != 0) {
    *status = WholeFileStatus::kReadFailed;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    *status = WholeFileStatus::kNotRegular;
    return -1;
  }
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *status = WholeFileStatus::kReadFailed;
    return -1;
  }
  *status = WholeFileStatus::kRead;
  const int fd = file.fd;
  file.fd = -1;
  return fd;
}

std::FILE* streamOfDescriptor(int fd) {
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

bool isRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

RegularFile::RegularFile(const char* path, WholeFileStatus* status)
    : handle(openRegularFile(path, status)) {}

RegularFile::~RegularFile() {
  if (isOpen()) close(static_cast<int>(handle));
}

// Retries after signals.
long long RegularFile::readUpTo(unsigned char* out, size_t size) {
  size_t used = 0;
  while (used < size) {
    const ssize_t n = read(static_cast<int>(handle), out + used, size - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  return static_cast<long long>(used);
}

bool RegularFile::size(long long* bytes) {
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0) return false;
  *bytes = static_cast<long long>(info.st_size);
  return true;
}

bool replaceWholeFile(const char* path, const void* data, size_t size, std::string* reason) {
  const std::string target = path ? path : "";
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto fail = [&](int error) {
    if (reason) *reason = std::strerror(error);
    return false;
  };
  if (name.empty()) return fail(EINVAL);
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
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The new file keeps the old one's permissions; a file that was not there gets rw-r--r--
  // (the temporary file is made private).
  struct stat old;
  const mode_t mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0644;
  if (!error && fchmod(fd, mode) != 0) error = errno;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    return fail(error);
  }
  return true;
}
