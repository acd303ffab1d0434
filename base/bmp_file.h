// Windows bitmap files (BMP): the headers as the bitmap loader and the skin's size check read
// them, and the 24-bit form that the skin generator and the tests write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Little-endian fields of the file.
inline uint32_t bmpU16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
inline uint32_t bmpU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The file header and the picture header, in either of its forms: the old 12-byte core header
// (16-bit sizes, 3-byte palette entries) or one of 40 bytes or more.
struct BmpHeader {
  uint32_t pixelOffset = 0;  // where the pixels start in the file
  uint32_t headerSize = 0;   // of the picture header
  long width = 0;
  long height = 0;           // negative for a picture stored top-down
  // Read only when the whole picture header is there (complete):
  bool complete = false;
  uint32_t planes = 0, bitsPerPixel = 0, compression = 0, colorsUsed = 0;
  size_t paletteEntry = 4;  // bytes per palette entry
};

// The headers from the first size bytes of a file. The width and height need the first 26 bytes
// only (what the size check reads); the other fields are read when the whole picture header is
// within size. False when the 26 bytes are missing, the file does not start with "BM", or the
// picture header has neither form.
bool readBmpHeader(const unsigned char* file, size_t size, BmpHeader& header);

// A bottom-up 24-bit BMP file of width x height at 72 dots an inch, whose pixel (x, y) is
// colour(x, y) as 0xRRGGBB.
std::string bmpFile24(long width, long height, const std::function<uint32_t(long, long)>& colour);
