#include "skin/bitmap_file_size.h"

#include <cstdint>

#include "host/platform/whole_file.h"

namespace {

uint32_t u16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool readBitmapFileSize(const char* path, long& width, long& height) {
  if (!path || !*path) return false;
  // The 14-byte file header and the first 12 bytes of the picture header hold the size. The
  // file is opened without blocking and only when it is a regular file (a skin may name a FIFO).
  unsigned char h[26];
  size_t got = 0;
  if (readFileStart(path, h, sizeof h, &got) != WholeFileStatus::kRead || got != sizeof h)
    return false;
  if (h[0] != 'B' || h[1] != 'M') return false;
  const uint32_t headerSize = u32(h + 14);
  long w, hgt;
  if (headerSize == 12) {  // the old core header: 16-bit sizes
    w = static_cast<long>(u16(h + 18));
    hgt = static_cast<long>(static_cast<int16_t>(u16(h + 20)));
  } else if (headerSize >= 40) {
    w = static_cast<long>(static_cast<int32_t>(u32(h + 18)));
    hgt = static_cast<long>(static_cast<int32_t>(u32(h + 22)));
  } else {
    return false;
  }
  if (hgt < 0) hgt = -hgt;  // top-down pictures
  if (w <= 0 || hgt <= 0) return false;
  width = w;
  height = hgt;
  return true;
}
