// The bitmap-file loader on arbitrary bytes. The loader reads from a path, so each input is
// written to one scratch file first. A loaded picture must lie within the size limits; a refused
// file must leave the bitmap without a picture, even one that had a picture before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/load_bitmap_file.h"
#include "fuzz/common/fuzz_check.h"
#include "host/gui/cbitmap.h"

namespace {

char gPath[] = "/tmp/tm1-fuzz-bitmap-XXXXXX";

void removeScratch() { std::remove(gPath); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int fd = mkstemp(gPath);
  FUZZ_CHECK(fd >= 0);
  FILE* file = fdopen(fd, "wb");
  FUZZ_CHECK(file != nullptr);
  std::fclose(file);
  std::atexit(&removeScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(gPath, "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);

  VSTGUI::CBitmap* bitmap = new VSTGUI::CBitmap();
  const uint32_t before[4] = {0x112233, 0x445566, 0x778899, 0xaabbcc};
  FUZZ_CHECK(bitmap->setPicture(2, 2, before));

  if (loadBitmapFile(bitmap, gPath)) {
    const long width = static_cast<long>(bitmap->getWidth());
    const long height = static_cast<long>(bitmap->getHeight());
    FUZZ_CHECK(bitmap->isLoaded());
    FUZZ_CHECK(width >= 1 && width <= kMaxBitmapSide);
    FUZZ_CHECK(height >= 1 && height <= kMaxBitmapSide);
    FUZZ_CHECK(width * height <= kMaxBitmapPixels);
    // The last pixel is inside the picture the loader handed over.
    bitmap->getPixel(static_cast<VSTGUI::CCoord>(width - 1),
                     static_cast<VSTGUI::CCoord>(height - 1));
  } else {
    FUZZ_CHECK(!bitmap->isLoaded());
    FUZZ_CHECK(bitmap->getWidth() == 0 && bitmap->getHeight() == 0);
  }
  bitmap->forget();
  return 0;
}
