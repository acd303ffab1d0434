// PNG through stb's image writer (header-only, from Debian's libstb-dev): deflate-compressed,
// with the per-row filter it chooses.
#include "host/platform/win32/gui/png_file.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

// Repacks the 32-bit pixels into a gap-free RGB copy in memory, which stb then compresses and
// writes to path.
bool writeRgbPng(const char* path, const uint32_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0 || stride < width) return false;
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; y++) {
    // Widened before multiplying, so a large image's offset does not overflow int.
    const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; x++) {
      // The casts keep the low byte: 0x00123456 gives 0x12, 0x34, 0x56.
      rgb.push_back(static_cast<unsigned char>(row[x] >> 16));
      rgb.push_back(static_cast<unsigned char>(row[x] >> 8));
      rgb.push_back(static_cast<unsigned char>(row[x]));
    }
  }
  // The copy has no row padding, so its stride in bytes is width * 3.
  return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}
