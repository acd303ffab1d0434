#include "skin/bitmap_file_size.h"

#include "base/bmp_file.h"
#include "host/platform/whole_file.h"

bool readBitmapFileSize(const char* path, long& width, long& height) {
  if (!path || !*path) return false;
  // The 14-byte file header and the first 12 bytes of the picture header hold the size. The
  // file is opened without blocking and only when it is a regular file (a skin may name a FIFO).
  unsigned char h[26];
  size_t got = 0;
  if (readFileStart(path, h, sizeof h, &got) != WholeFileStatus::kRead || got != sizeof h)
    return false;
  BmpHeader header;
  if (!readBmpHeader(h, sizeof h, header)) return false;
  long w = header.width, hgt = header.height;
  if (hgt < 0) hgt = -hgt;  // top-down pictures
  if (w <= 0 || hgt <= 0) return false;
  width = w;
  height = hgt;
  return true;
}
