#include "skin/bitmap_file_size.h"

#include <cstdint>
#include <cstdio>

namespace {

uint32_t u16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool readBitmapFileSize(const char* path, long& width, long& height) {
  if (!path || !*path) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  // The 14-byte file header and the first 12 bytes of the picture header hold the size.
  unsigned char h[26];
  const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
  std::fclose(f);
  if (!read || h[0] != 'B' || h[1] != 'M') return false;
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
