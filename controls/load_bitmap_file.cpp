#include "controls/load_bitmap_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bmp_file.h"
#include "host/gui/cbitmap.h"
#include "host/platform/whole_file.h"

namespace {

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// A channel described by a bit mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1u)) shift++;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1u)) bits++;
  }
  uint32_t get(uint32_t v) const {
    if (!bits) return 0;
    const uint32_t x = (v & mask) >> shift;
    if (bits >= 8) return x >> (bits - 8);
    // Spread a narrow channel over 0..255.
    const uint32_t maxv = (1u << bits) - 1u;
    return (x * 255u + maxv / 2) / maxv;
  }
};

class BmpDecoder {
 public:
  explicit BmpDecoder(const std::vector<unsigned char>& file) : d(file.data()), n(file.size()) {}

  bool decode(std::vector<uint32_t>& out, long& outW, long& outH) {
    BmpHeader header;
    if (!readBmpHeader(d, n, header) || !header.complete) return false;
    const uint32_t pixelOffset = header.pixelOffset;
    const uint32_t headerSize = header.headerSize;
    const unsigned char* h = d + 14;
    long w = header.width, hgt = header.height;
    const uint32_t bpp = header.bitsPerPixel, compression = header.compression;
    const uint32_t colorsUsed = header.colorsUsed;
    const size_t paletteEntry = header.paletteEntry;
    if (header.planes != 1) return false;
    const bool topDown = hgt < 0;
    if (topDown) {
      if (hgt == INT32_MIN) return false;
      hgt = -hgt;
    }
    if (w <= 0 || hgt <= 0 || w > kMaxBitmapSide || hgt > kMaxBitmapSide ||
        w * hgt > kMaxBitmapPixels)
      return false;

    // Pixel layout.
    Channel red, green, blue;
    switch (bpp) {
      case 1:
      case 4:
      case 8:
        if (!(compression == kRgb || (compression == kRle8 && bpp == 8) ||
              (compression == kRle4 && bpp == 4)))
          return false;
        break;
      case 16:
      case 32:
        if (compression == kBitFields) {
          uint32_t masks[3];
          if (headerSize >= 52) {
            for (int i = 0; i < 3; i++) masks[i] = bmpU32(h + 40 + 4 * i);
          } else {
            if (14 + 40 + 12 > n) return false;
            for (int i = 0; i < 3; i++) masks[i] = bmpU32(h + 40 + 4 * i);
          }
          red = Channel(masks[0]);
          green = Channel(masks[1]);
          blue = Channel(masks[2]);
        } else if (compression == kRgb) {
          if (bpp == 16) {
            red = Channel(0x7c00);
            green = Channel(0x03e0);
            blue = Channel(0x001f);
          } else {
            red = Channel(0x00ff0000);
            green = Channel(0x0000ff00);
            blue = Channel(0x000000ff);
          }
        } else {
          return false;
        }
        break;
      case 24:
        if (compression != kRgb) return false;
        break;
      default: return false;
    }

    // Palette, right after the header (and the masks of a 40-byte header with bit fields).
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
      const uint32_t maxColors = 1u << bpp;
      uint32_t count = colorsUsed ? colorsUsed : maxColors;
      if (count > maxColors) count = maxColors;
      const size_t start = 14 + headerSize;
      if (start + count * paletteEntry > n) return false;
      palette.resize(maxColors, 0u);
      for (uint32_t i = 0; i < count; i++) {
        const unsigned char* e = d + start + i * paletteEntry;
        palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
      }
    }

    if (pixelOffset < 14 + headerSize || pixelOffset >= n) return false;
    const unsigned char* bits = d + pixelOffset;
    const size_t avail = n - pixelOffset;
    const size_t rowBytes = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;

    if (compression == kRle8 || compression == kRle4) {
      if (topDown) return false;  // run-length bitmaps are bottom-up only
      // Two bytes give at most 255 pixels, or the rest of a row: a picture that the data cannot
      // fill is damaged, and nothing is allocated for it.
      const size_t perByte = static_cast<size_t>(w > 256 ? w / 2 + 1 : 128);
      if (static_cast<size_t>(w) * hgt > perByte * avail) return false;
      out.assign(static_cast<size_t>(w) * hgt, palette[0]);
      if (!decodeRle(bits, avail, compression == kRle4, palette, w, hgt, out)) return false;
      outW = w;
      outH = hgt;
      return true;
    }

    // Every row must be in the file before anything is allocated for the picture.
    if (rowBytes * static_cast<size_t>(hgt) > avail) return false;
    out.resize(static_cast<size_t>(w) * hgt);
    for (long y = 0; y < hgt; y++) {
      const unsigned char* row = bits + rowBytes * static_cast<size_t>(topDown ? y : hgt - 1 - y);
      uint32_t* dst = out.data() + static_cast<size_t>(y) * w;
      for (long x = 0; x < w; x++) {
        switch (bpp) {
          case 1: dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
          case 4: dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
          case 8: dst[x] = palette[row[x]]; break;
          case 24: {
            const unsigned char* p = row + 3 * x;
            dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            break;
          }
          default: {
            const uint32_t v = bpp == 16 ? bmpU16(row + 2 * x) : bmpU32(row + 4 * x);
            dst[x] = (red.get(v) << 16) | (green.get(v) << 8) | blue.get(v);
            break;
          }
        }
      }
    }
    outW = w;
    outH = hgt;
    return true;
  }

 private:
  // Run-length data: pixels not reached keep palette entry 0. Any run or jump that leaves the
  // picture or the data makes the file damaged.
  static bool decodeRle(const unsigned char* p, size_t avail, bool four,
                        const std::vector<uint32_t>& palette, long w, long h,
                        std::vector<uint32_t>& out) {
    size_t i = 0;
    long x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](long px, uint32_t index) {
      out[static_cast<size_t>(h - 1 - y) * w + px] = palette[index & (four ? 15u : 255u)];
    };
    while (i + 1 < avail) {
      const unsigned count = p[i], value = p[i + 1];
      i += 2;
      if (count > 0) {
        if (y >= h || x + static_cast<long>(count) > w) return false;
        for (unsigned k = 0; k < count; k++, x++)
          put(x, four ? ((k & 1) ? (value & 15) : (value >> 4)) : value);
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        y++;
      } else if (value == 1) {  // end of bitmap
        return true;
      } else if (value == 2) {  // jump
        if (i + 1 >= avail) return false;
        x += p[i];
        y += p[i + 1];
        i += 2;
        if (x > w || y > h) return false;
      } else {  // a literal run of value pixels, padded to whole 16-bit words
        const size_t bytes = four ? (value + 1) / 2 : value;
        if (i + bytes > avail || y >= h || x + static_cast<long>(value) > w) return false;
        for (unsigned k = 0; k < value; k++, x++)
          put(x, four ? ((k & 1) ? (p[i + k / 2] & 15) : (p[i + k / 2] >> 4)) : p[i + k]);
        i += bytes + (bytes & 1);
      }
    }
    return true;  // data ended without the end mark: keep what was decoded
  }

  const unsigned char* d;
  size_t n;
};

}  // namespace

bool loadBitmapFile(VSTGUI::CBitmap* bitmap, const char* path) {
  if (!bitmap) return false;
  bitmap->clearPicture();
  if (!path || !*path) return false;
  // The largest file a picture within the limits can need, plus headers and palette.
  const size_t limit = static_cast<size_t>(kMaxBitmapPixels) * 4 + 64 * 1024;
  std::vector<unsigned char> file;
  if (readWholeFile(path, limit, file) != WholeFileStatus::kRead || file.empty()) return false;
  std::vector<uint32_t> pixels;
  long w = 0, h = 0;
  if (!BmpDecoder(file).decode(pixels, w, h)) return false;
  return bitmap->setPicture(w, h, pixels.data());
}
