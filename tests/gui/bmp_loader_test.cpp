// loadBitmapFile on BMP files that the tests write themselves: every pixel depth with and without
// a palette, bottom-up and top-down, the old core header, bit fields, run-length data, and files
// that are missing, damaged or absurd.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/load_bitmap_file.h"
#include "host/gui/cbitmap.h"
#include "host/gui/cdrawcontext.h"

using namespace VSTGUI;

namespace {

typedef std::vector<unsigned char> Bytes;

void put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

std::string tempPath(const char* name) {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return std::string(dir ? dir : "/tmp") + "/bmp_fixture_" + name;
}

bool writeFile(const std::string& path, const Bytes& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

// The expected picture of the fixtures: pixel (x, y) from the top.
uint32_t expected(int x, int y) { return pixelOf(MakeCColor(x * 40 + 3, y * 50 + 7, (x + y) * 20)); }

struct Fixture {
  int bpp;            // 1, 4, 8, 16, 24 or 32
  bool topDown;
  bool coreHeader;    // 12-byte header with 3-byte palette entries
  uint32_t compression;
  int width, height;
};

// A palette that holds every colour of the picture (for up to 16 distinct pixels); pixel (x, y)
// then has palette index y * width + x (modulo the palette size for 1 bit).
Bytes makeBmp(const Fixture& fx, std::vector<uint32_t>* picture) {
  const int w = fx.width, h = fx.height;
  const int paletteSize = fx.bpp <= 8 ? (1 << fx.bpp) : 0;
  std::vector<uint32_t> palette(paletteSize, 0);
  picture->assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t c = expected(x, y);
      if (fx.bpp <= 8) {
        const int index = (y * w + x) % paletteSize;
        palette[index] = c;
      }
      (*picture)[y * w + x] = c;
    }
  if (fx.bpp <= 8)  // each pixel shows its palette entry (the last writer of an index wins)
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) (*picture)[y * w + x] = palette[(y * w + x) % paletteSize];
  if (fx.bpp == 16)  // 5 bits a channel
    for (uint32_t& c : *picture) {
      CColor k = colorOf(c);
      auto q = [](unsigned v) { return static_cast<unsigned char>(((v >> 3) * 255 + 15) / 31); };
      c = pixelOf(MakeCColor(q(k.red), q(k.green), q(k.blue)));
    }

  Bytes pix;
  const size_t rowBytes = ((static_cast<size_t>(w) * fx.bpp + 31) / 32) * 4;
  for (int r = 0; r < h; r++) {
    const int y = fx.topDown ? r : h - 1 - r;
    Bytes row(rowBytes, 0);
    for (int x = 0; x < w; x++) {
      const uint32_t c = expected(x, y);
      const unsigned char R = c >> 16, G = c >> 8, B = c;
      const int index = fx.bpp <= 8 ? (y * w + x) % paletteSize : 0;
      switch (fx.bpp) {
        case 1: row[x / 8] |= static_cast<unsigned char>(index << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<unsigned char>(index << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<unsigned char>(index); break;
        case 16: {
          const uint32_t v = ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3);
          row[2 * x] = v & 0xff;
          row[2 * x + 1] = v >> 8;
          break;
        }
        case 24:
          row[3 * x] = B;
          row[3 * x + 1] = G;
          row[3 * x + 2] = R;
          break;
        case 32:
          if (fx.compression == 3) {  // masks below: red in the low byte, blue in bits 16..23
            row[4 * x] = R;
            row[4 * x + 1] = G;
            row[4 * x + 2] = B;
          } else {
            row[4 * x] = B;
            row[4 * x + 1] = G;
            row[4 * x + 2] = R;
          }
          row[4 * x + 3] = 0x80;  // an alpha byte that plain drawing ignores
          break;
      }
    }
    pix.insert(pix.end(), row.begin(), row.end());
  }

  Bytes info;
  if (fx.coreHeader) {
    put32(info, 12);
    put16(info, w);
    put16(info, h);
    put16(info, 1);
    put16(info, fx.bpp);
  } else {
    put32(info, 40);
    put32(info, w);
    put32(info, static_cast<uint32_t>(fx.topDown ? -h : h));
    put16(info, 1);
    put16(info, fx.bpp);
    put32(info, fx.compression);
    put32(info, static_cast<uint32_t>(pix.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, 0);
    put32(info, 0);
    if (fx.compression == 3) {
      put32(info, 0x000000ff);
      put32(info, 0x0000ff00);
      put32(info, 0x00ff0000);
    }
  }
  for (uint32_t c : palette) {
    info.push_back(c & 0xff);
    info.push_back((c >> 8) & 0xff);
    info.push_back((c >> 16) & 0xff);
    if (!fx.coreHeader) info.push_back(0);
  }
  Bytes file;
  file.push_back('B');
  file.push_back('M');
  put32(file, static_cast<uint32_t>(14 + info.size() + pix.size()));
  put32(file, 0);
  put32(file, static_cast<uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pix.begin(), pix.end());
  return file;
}

void expectPicture(const CBitmap& b, int w, int h, const std::vector<uint32_t>& picture,
                   const char* what) {
  ASSERT_TRUE(b.isLoaded()) << what;
  ASSERT_EQ(b.getWidth(), w) << what;
  ASSERT_EQ(b.getHeight(), h) << what;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      ASSERT_TRUE(b.getPixel(x, y).sameRgb(colorOf(picture[y * w + x])))
          << what << " at " << x << "," << y;
}

}  // namespace

TEST(LoadBitmapFile, EveryKindOfFile) {
  struct Case {
    const char* name;
    Fixture fx;
  } cases[] = {
      {"1bit", {1, false, false, 0, 11, 3}},     {"1bit_topdown", {1, true, false, 0, 9, 2}},
      {"4bit", {4, false, false, 0, 5, 3}},      {"4bit_topdown", {4, true, false, 0, 3, 5}},
      {"8bit", {8, false, false, 0, 5, 3}},      {"8bit_topdown", {8, true, false, 0, 4, 4}},
      {"16bit", {16, false, false, 0, 3, 2}},    {"24bit", {24, false, false, 0, 5, 3}},
      {"24bit_topdown", {24, true, false, 0, 5, 3}}, {"32bit", {32, false, false, 0, 3, 3}},
      {"32bit_topdown", {32, true, false, 0, 2, 5}}, {"32bit_fields", {32, false, false, 3, 3, 2}},
      {"core_8bit", {8, false, true, 0, 3, 2}},  {"core_24bit", {24, false, true, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> picture;
    const std::string path = tempPath(c.name);
    ASSERT_TRUE(writeFile(path, makeBmp(c.fx, &picture)));
    CBitmap b;
    EXPECT_TRUE(loadBitmapFile(&b, path.c_str())) << c.name;
    expectPicture(b, c.fx.width, c.fx.height, picture, c.name);
    std::remove(path.c_str());
  }
}

TEST(LoadBitmapFile, LargePictureGivesItsSize) {
  std::vector<uint32_t> picture;
  const std::string path = tempPath("400x300");
  ASSERT_TRUE(writeFile(path, makeBmp({24, false, false, 0, 400, 300}, &picture)));
  CBitmap b;
  ASSERT_TRUE(loadBitmapFile(&b, path.c_str()));
  EXPECT_EQ(b.getWidth(), 400);
  EXPECT_EQ(b.getHeight(), 300);
  std::remove(path.c_str());
}

namespace {

// A run-length file (RLE8 for 8 bits, RLE4 for 4) with a 40-byte header and a palette of four.
Bytes makeRunLengthBmp(int width, int height, int bits, const Bytes& data,
                       const uint32_t (&palette)[4]) {
  Bytes info;
  put32(info, 40);
  put32(info, static_cast<uint32_t>(width));
  put32(info, static_cast<uint32_t>(height));
  put16(info, 1);
  put16(info, static_cast<uint32_t>(bits));
  put32(info, bits == 8 ? 1 : 2);  // RLE8 or RLE4
  put32(info, static_cast<uint32_t>(data.size()));
  put32(info, 0);
  put32(info, 0);
  put32(info, 4);
  put32(info, 0);
  for (uint32_t c : palette) put32(info, c);
  Bytes file = {'B', 'M'};
  put32(file, static_cast<uint32_t>(14 + info.size() + data.size()));
  put32(file, 0);
  put32(file, static_cast<uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

}  // namespace

TEST(LoadBitmapFile, RunLengthData) {
  // 4 x 3 pixels, 8 bits: bottom row a run of 4 x index 1; middle row a literal 1 2 3 1;
  // top row a jump over two pixels (left at index 0), then a run of 2 x index 2.
  const uint32_t pal[4] = {0x000000, 0xff0000, 0x00ff00, 0x0000ff};
  Bytes rle = {4, 1, 0, 0,                 // run, end of line
               0, 4, 1, 2, 3, 1, 0, 0,     // literal of 4 (even: no padding), end of line
               0, 2, 2, 0, 2, 2, 0, 1};    // jump (2, 0), run of 2, end of bitmap
  Bytes file = makeRunLengthBmp(4, 3, 8, rle, pal);
  const std::string path = tempPath("rle8");
  ASSERT_TRUE(writeFile(path, file));
  CBitmap b;
  ASSERT_TRUE(loadBitmapFile(&b, path.c_str()));
  const uint32_t want[3][4] = {{pal[0], pal[0], pal[2], pal[2]},
                               {pal[1], pal[2], pal[3], pal[1]},
                               {pal[1], pal[1], pal[1], pal[1]}};
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_TRUE(b.getPixel(x, y).sameRgb(colorOf(want[y][x]))) << x << "," << y;

  // A run that would leave the row makes the file damaged.
  file[file.size() - rle.size()] = 5;
  ASSERT_TRUE(writeFile(path, file));
  EXPECT_FALSE(loadBitmapFile(&b, path.c_str()));
  EXPECT_FALSE(b.isLoaded());

  // Four bits: a run alternates the two indices of its byte; a literal takes them in order.
  Bytes rle4 = {5, 0x12, 0, 3, 0x30, 0x10, 0, 1};  // run 1 2 1 2 1, literal 3 0 1, end
  const Bytes file4 = makeRunLengthBmp(8, 1, 4, rle4, pal);
  ASSERT_TRUE(writeFile(path, file4));
  ASSERT_TRUE(loadBitmapFile(&b, path.c_str()));
  const int want4[8] = {1, 2, 1, 2, 1, 3, 0, 1};
  for (int x = 0; x < 8; x++) EXPECT_TRUE(b.getPixel(x, 0).sameRgb(colorOf(pal[want4[x]]))) << x;
  std::remove(path.c_str());
}

TEST(LoadBitmapFile, BadFilesGiveAnEmptyBitmap) {
  std::vector<uint32_t> picture;
  const Bytes good = makeBmp({24, false, false, 0, 4, 4}, &picture);
  const Bytes good8 = makeBmp({8, false, false, 0, 4, 4}, &picture);
  auto patched = [](Bytes b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) b[at + i] = (v >> (8 * i)) & 0xff;
    return b;
  };
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"not_a_bitmap", Bytes(200, 'x')},
      {"header_only", Bytes(good.begin(), good.begin() + 30)},
      {"pixels_cut", Bytes(good.begin(), good.end() - 5)},
      {"zero_width", patched(good, 18, 0, 4)},
      {"zero_height", patched(good, 22, 0, 4)},
      {"negative_width", patched(good, 18, static_cast<uint32_t>(-4), 4)},
      {"absurd_size", patched(patched(good, 18, 100000, 4), 22, 100000, 4)},
      {"huge_but_legal_sides", patched(patched(good, 18, 16000, 4), 22, 16000, 4)},
      {"most_negative_height", patched(good, 22, 0x80000000u, 4)},
      {"bad_depth", patched(good, 28, 7, 2)},
      {"bad_planes", patched(good, 26, 2, 2)},
      {"bad_compression", patched(good, 30, 9, 4)},
      {"header_size_too_big", patched(good, 14, 100000, 4)},
      {"pixel_offset_past_end", patched(good, 10, 100000, 4)},
      {"palette_past_end", Bytes(good8.begin(), good8.begin() + 14 + 40 + 100)},
  };
  for (const Case& c : cases) {
    const std::string path = tempPath(c.name);
    ASSERT_TRUE(writeFile(path, c.data));
    CBitmap b;
    EXPECT_FALSE(loadBitmapFile(&b, path.c_str())) << c.name;
    EXPECT_FALSE(b.isLoaded()) << c.name;
    EXPECT_EQ(b.getWidth(), 0) << c.name;
    EXPECT_EQ(b.getHeight(), 0) << c.name;
    std::remove(path.c_str());
  }

  CBitmap missing;
  EXPECT_FALSE(loadBitmapFile(&missing, tempPath("does_not_exist").c_str()));
  EXPECT_EQ(missing.getWidth(), 0);
  EXPECT_FALSE(loadBitmapFile(&missing, nullptr));
  EXPECT_FALSE(loadBitmapFile(nullptr, "x"));

  // A failed load leaves no stale picture or size behind.
  const std::string path = tempPath("reload");
  ASSERT_TRUE(writeFile(path, good));
  CBitmap b;
  ASSERT_TRUE(loadBitmapFile(&b, path.c_str()));
  EXPECT_EQ(b.getWidth(), 4);
  EXPECT_FALSE(loadBitmapFile(&b, tempPath("does_not_exist").c_str()));
  EXPECT_FALSE(b.isLoaded());
  EXPECT_EQ(b.getWidth(), 0);
  std::remove(path.c_str());
}
