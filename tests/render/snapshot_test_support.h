// What the tests of tm1-render --snapshot share: PNG files read back, a fixture that skips without
// an X server, and a small skin of Tidemill1's written where the plug-in finds it.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/bmp_file.h"
#include "tests/render/render_test_support.h"
#include "tools/host/fx_bank_file.h"
#include "tools/host/plugin_host.h"

namespace {

// A PNG read back: its size and pixels 0x00RRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xffffffu; }
};

inline Picture readPng(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s) / 4;
    const uint32_t* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++) p.pixels.push_back(data[y * stride + x]);
  }
  cairo_surface_destroy(s);
  return p;
}

// The parameters a bank file holds, read back through the plug-in itself.
inline std::vector<float> bankParametersOf(const std::string& plugin, const std::string& bankPath) {
  std::vector<float> values;
  fxbank::BankFile bank;
  std::string error;
  PluginHost host;
  if (!fxbank::readBankFile(bankPath, bank, error) || !host.load(plugin) ||
      !fxbank::applyBank(host, bank, error)) {
    ADD_FAILURE() << bankPath << ": " << error << host.error();
    return values;
  }
  for (VstInt32 i = 0; i < host.effect()->numParams; i++) values.push_back(host.getParameter(i));
  return values;
}

// The pixels of two pictures that differ inside the rectangle [x0, x1) x [y0, y1).
inline long differingPixels(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  long count = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) count += a.at(x, y) != b.at(x, y);
  return count;
}

class SnapshotTest : public RenderRunTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server";
    RenderRunTest::SetUp();
  }
};

// A 24-bit BMP file of w x h whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
inline std::string bmpBytes(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  return bmpFile24(w, h, [&](long x, long y) {
    return colour(static_cast<int>(x), static_cast<int>(y));
  });
}

// A 240 x 100 skin in dataDir/Vantrel/TM1/Skins/skin, found by the plug-in with
// XDG_DATA_DIRS=dataDir: a horizontal slider over x 20..180, y 20..40 bound to parameter 1
// (Dry/Wet) with a 12 x 20 handle, and a 40 x 40 knob at (190, 50) bound to parameter 2 (SwingAmt)
// that draws its own face.
constexpr uint32_t kSkinBackground = 0x203040, kSkinHandle = 0xe04030;
constexpr int kSkinWidth = 240, kSkinHeight = 100;

inline void writeTestSkin(const std::string& dataDir) {
  const std::filesystem::path skin = std::filesystem::path(dataDir) / "Vantrel/TM1/Skins/skin";
  std::filesystem::create_directories(skin);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(skin / name, std::ios::binary | std::ios::trunc) << bytes;
  };
  // A gradient of blue over the dark ground, so that the picture has many colours.
  write("bg.bmp", bmpBytes(kSkinWidth, kSkinHeight, [](int x, int y) {
    return kSkinBackground + static_cast<uint32_t>((x + y) * 64 / 340);
  }));
  write("handle.bmp", bmpBytes(12, 20, [](int, int) { return kSkinHandle; }));
  write("skin.xml",
        "<GUI><background filename=\"bg.bmp\"/>"
        "<slider x=\"20\" y=\"20\" len=\"160\" id=\"1\" bitmap_handle=\"handle.bmp\"/>"
        "<knob x=\"190\" y=\"50\" w=\"40\" h=\"40\" id=\"2\"/>"
        "</GUI>");
}

}  // namespace
