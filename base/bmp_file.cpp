/*
 * Decodes the two headers of a bitmap from raw bytes and builds a complete 24-bit bitmap file as a
 * string. Reading fills a local header and copies it out once its form is accepted, so a refused
 * file leaves the caller's header untouched. Writing creates the whole string zeroed first, so
 * fields and padding not set afterwards are 0.
 */
#include "base/bmp_file.h"

bool readBmpHeader(const unsigned char* d, size_t n, BmpHeader& header) {
  if (!d || n < 14 + 12 || d[0] != 'B' || d[1] != 'M') return false;
  BmpHeader out;
  out.pixelOffset = bmpU32(d + 10);
  out.headerSize = bmpU32(d + 14);
  const unsigned char* h = d + 14;
  if (out.headerSize == 12) {  // the old core header: 16-bit sizes
    out.width = static_cast<long>(bmpU16(h + 4));
    out.height = static_cast<long>(static_cast<int16_t>(bmpU16(h + 6)));
  } else if (out.headerSize >= 40) {
    out.width = static_cast<long>(static_cast<int32_t>(bmpU32(h + 4)));
    out.height = static_cast<long>(static_cast<int32_t>(bmpU32(h + 8)));
  } else {
    return false;
  }
  // n is at least 26 here, so n - 14 cannot wrap; a 40-byte header is complete from n = 54.
  out.complete = out.headerSize <= n - 14;
  if (out.complete) {
    if (out.headerSize == 12) {
      out.planes = bmpU16(h + 8);
      out.bitsPerPixel = bmpU16(h + 10);
      out.paletteEntry = 3;
    } else {
      out.planes = bmpU16(h + 12);
      out.bitsPerPixel = bmpU16(h + 14);
      out.compression = bmpU32(h + 16);
      out.colorsUsed = bmpU32(h + 32);
    }
  }
  header = out;
  return true;
}

std::string bmpFile24(long w, long h, const std::function<uint32_t(long, long)>& colour) {
  // Rows are padded to a multiple of 4 bytes: w = 3 has 9 pixel bytes and takes 12.
  const long row = (w * 3 + 3) / 4 * 4;
  std::string b(54 + static_cast<size_t>(row) * static_cast<size_t>(h), '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, static_cast<uint32_t>(row * h));
  put32(38, 2835);  // 72 dots an inch
  put32(42, 2835);
  for (long y = 0; y < h; y++)
    for (long x = 0; x < w; x++) {
      const uint32_t c = colour(x, y);
      // Row 0 goes last in the file: with h = 2 it starts at 54 + row.
      const size_t at = 54 + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(row) +
                        static_cast<size_t>(x) * 3;
      b[at] = static_cast<char>(c & 0xff);
      b[at + 1] = static_cast<char>((c >> 8) & 0xff);
      b[at + 2] = static_cast<char>((c >> 16) & 0xff);
    }
  return b;
}
