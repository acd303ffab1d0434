// Reading a whole file from outside on Windows: CreateFile, which never waits on a pipe or a
// device the way opening a FIFO can, then GetFileType and the file's attributes to refuse what
// is not a file on disk (a folder, a pipe, a console or other device).
#include "host/platform/whole_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <new>

namespace {

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// Opens path as a regular file; INVALID_HANDLE_VALUE with *status set when refused.
HANDLE openRegular(const char* path, WholeFileStatus* status) {
  *status = WholeFileStatus::kCannotOpen;
  if (path == nullptr || path[0] == '\0') return INVALID_HANDLE_VALUE;
  // Backup semantics lets a folder open too, so that it is reported as not a regular file.
  Handle file{CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS,
                          nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.h) != FILE_TYPE_DISK) {
    *status = WholeFileStatus::kNotRegular;
    return INVALID_HANDLE_VALUE;
  }
  if (!GetFileInformationByHandle(file.h, &info)) {
    *status = WholeFileStatus::kReadFailed;
    return INVALID_HANDLE_VALUE;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    *status = WholeFileStatus::kNotRegular;
    return INVALID_HANDLE_VALUE;
  }
  *status = WholeFileStatus::kRead;
  HANDLE opened = file.h;
  file.h = INVALID_HANDLE_VALUE;
  return opened;
}

// Reads up to size bytes; the count read (less at the end of the file), -1 on an error.
long long readUpTo(HANDLE file, unsigned char* out, size_t size) {
  size_t used = 0;
  while (used < size) {
    const DWORD chunk = size - used > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size - used);
    DWORD got = 0;
    if (!ReadFile(file, out + used, chunk, &got, nullptr)) return -1;
    if (got == 0) break;
    used += got;
  }
  return static_cast<long long>(used);
}

}  // namespace

int openRegularFile(const char* path, WholeFileStatus* status) {
  WholeFileStatus ignored;
  if (status == nullptr) status = &ignored;
  HANDLE handle = openRegular(path, status);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // A C run-time descriptor that owns the handle from now on.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    *status = WholeFileStatus::kReadFailed;
  }
  return fd;
}

std::FILE* openRegularStream(const char* path, WholeFileStatus* status) {
  WholeFileStatus ignored;
  if (status == nullptr) status = &ignored;
  const int fd = openRegularFile(path, status);
  if (fd < 0) return nullptr;
  std::FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) {
    _close(fd);
    *status = WholeFileStatus::kReadFailed;
  }
  return stream;
}

bool isRegularFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

WholeFileStatus readFileSplit(const char* path, unsigned char* head, size_t headSize,
                              unsigned char* body, size_t bodySize, size_t* got) {
  *got = 0;
  WholeFileStatus status;
  Handle file{openRegular(path, &status)};
  if (file.h == INVALID_HANDLE_VALUE) return status;
  const long long n = readUpTo(file.h, head, headSize);
  if (n < 0) return WholeFileStatus::kReadFailed;
  *got = static_cast<size_t>(n);
  if (*got < headSize) return WholeFileStatus::kRead;
  const long long m = readUpTo(file.h, body, bodySize);
  if (m < 0) return WholeFileStatus::kReadFailed;
  *got += static_cast<size_t>(m);
  return WholeFileStatus::kRead;
}

WholeFileStatus readWholeFile(const char* path, size_t maxSize, std::vector<unsigned char>& out) {
  out.clear();
  WholeFileStatus status;
  Handle file{openRegular(path, &status)};
  if (file.h == INVALID_HANDLE_VALUE) return status;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.h, &length)) return WholeFileStatus::kReadFailed;
  if (length.QuadPart < 0 || static_cast<unsigned long long>(length.QuadPart) > maxSize)
    return WholeFileStatus::kTooLarge;
  const size_t size = static_cast<size_t>(length.QuadPart);
  try {
    out.resize(size);
  } catch (const std::bad_alloc&) {
    out.clear();
    return WholeFileStatus::kOutOfMemory;
  }
  // A file that shrinks while it is read ends where it ends; one that grows is read to the size
  // it had when it was opened.
  const long long used = readUpTo(file.h, out.data(), size);
  if (used < 0) {
    out.clear();
    return WholeFileStatus::kReadFailed;
  }
  out.resize(static_cast<size_t>(used));
  return WholeFileStatus::kRead;
}

WholeFileStatus readFileStart(const char* path, unsigned char* out, size_t size, size_t* got) {
  *got = 0;
  WholeFileStatus status;
  Handle file{openRegular(path, &status)};
  if (file.h == INVALID_HANDLE_VALUE) return status;
  const long long n = readUpTo(file.h, out, size);
  if (n < 0) return WholeFileStatus::kReadFailed;
  *got = static_cast<size_t>(n);
  return WholeFileStatus::kRead;
}

bool replaceWholeFile(const char* path, const void* data, size_t size, std::string* reason) {
  const std::string target = path ? path : "";
  const size_t slash = target.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto fail = [&](const char* what) {
    if (reason) *reason = what;
    return false;
  };
  if (name.empty()) return fail("no file name");
  // A name no other writer uses: the process, the time and a counter; CREATE_NEW refuses a
  // file that is there already.
  static LONG counter = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%06lx",
                  static_cast<unsigned long>((GetCurrentProcessId() * 7919u + GetTickCount() +
                                              static_cast<DWORD>(InterlockedIncrement(&counter))) &
                                             0xffffffu));
    temporary = folder + "." + name + suffix;
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return fail("cannot create a temporary file beside it");
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  bool ok = true;
  while (ok && written < size) {
    const DWORD chunk = size - written > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size - written);
    DWORD n = 0;
    ok = WriteFile(file, bytes + written, chunk, &n, nullptr) && n > 0;
    written += n;
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExA(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    DeleteFileA(temporary.c_str());
    return fail("the write failed");
  }
  return true;
}
