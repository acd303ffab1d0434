/*
 * Builds a complete PNG in memory and then writes it in one go. Pixels become RGB rows with a
 * filter byte in front, the rows are wrapped in a zlib stream of stored blocks, and that stream
 * becomes the single IDAT chunk between IHDR and IEND. The chunk checksums share one table, which
 * has to be filled before the first chunk is made.
 */
#include "host/platform/win32/gui/png_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t crcTable[256];

// Each entry is the CRC remainder of one byte value, lowest bit first. For 128, seven shifts leave
// 1 and the eighth step gives 0xEDB88320.
void makeCrcTable() {
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crcTable[n] = c;
  }
}

// Returns the running value; the final inversion is left to putChunk.
uint32_t crc(const unsigned char* data, size_t length, uint32_t c = 0xFFFFFFFFu) {
  for (size_t i = 0; i < length; i++) c = crcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c;
}

void putBig32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

// One chunk: length, type, data, CRC over type and data.
void putChunk(std::vector<unsigned char>& out, const char* type,
              const std::vector<unsigned char>& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  // The length field counts the data alone, and the checksum starts after it, at the type.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBig32(out, crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

bool writeRgbPng(const char* path, const uint32_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0 || stride < width) return false;
  // A local static is initialised once, even with concurrent callers, so the table is complete
  // before use.
  static const bool tableMade = (makeCrcTable(), true);
  (void)tableMade;

  // The raw image: each row a filter byte (0, none) and its RGB bytes.
  const size_t rowBytes = 1 + static_cast<size_t>(width) * 3;
  std::vector<unsigned char> raw;
  raw.reserve(rowBytes * height);
  for (int y = 0; y < height; y++) {
    raw.push_back(0);
    const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; x++) {
      raw.push_back(static_cast<unsigned char>(row[x] >> 16));
      raw.push_back(static_cast<unsigned char>(row[x] >> 8));
      raw.push_back(static_cast<unsigned char>(row[x]));
    }
  }

  // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32 of the raw data.
  std::vector<unsigned char> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || raw.empty();) {
    // A 100 x 300 image has 301 * 300 = 90300 raw bytes, giving blocks of 65535 and 24765, the
    // second marked last.
    const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    z.push_back(at + n == raw.size() ? 1 : 0);  // last block?
    // Deflate stores the block length low byte first, then its complement, unlike the big-endian
    // fields elsewhere in the file.
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (raw.empty()) break;
  }
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBig32(z, (b << 16) | a);

  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  putBig32(header, static_cast<uint32_t>(width));
  putBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", z);
  putChunk(file, "IEND", {});

  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // The file is closed even after a short write, and a failing close counts as failure because
  // buffered bytes may be written only then.
  return std::fclose(out) == 0 && written;
}
