// The bytes of a 24-bit BMP file that the tests write as skin bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tm1test {

// A bottom-up 24-bit BMP of w x h whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
inline std::string bmpFile24(long w, long h, const std::function<uint32_t(long, long)>& colour) {
  const long row = (w * 3 + 3) / 4 * 4;
  std::string b(54 + static_cast<size_t>(row * h), '\0');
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
  for (long y = 0; y < h; y++)
    for (long x = 0; x < w; x++) {
      const uint32_t c = colour(x, y);
      const size_t at = 54 + static_cast<size_t>((h - 1 - y) * row + x * 3);
      b[at] = static_cast<char>(c & 0xff);
      b[at + 1] = static_cast<char>((c >> 8) & 0xff);
      b[at + 2] = static_cast<char>((c >> 16) & 0xff);
    }
  return b;
}

}  // namespace tm1test
