// The toolkit's Windows window backend as a host meets it: a plug-in whose editor is drawn with
// the toolkit, opened into a real top-level window (the offline host's), idled, clicked through
// the system's input, and the screen read back where the window shows. Needs a desktop: under
// Wine, a display (scripts/test-windows runs it inside xvfb-run).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/platform/editor_window.h"
#include "tools/host/plugin_host.h"

namespace {

constexpr int kWidth = 160, kHeight = 100;

class WindowsEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.load(TM1_TOOLKIT_EDITOR_PLUGIN)) << host.error();
    std::string error;
    window.reset(openEditorWindow(kWidth, kHeight, "toolkit editor", error));
    ASSERT_TRUE(window) << error;
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window->nativeWindow()), 1);
    idle(5);
  }
  void TearDown() override {
    host.dispatch(effEditClose);
    if (window) window->sync();
  }
  void idle(int calls) {
    for (int i = 0; i < calls; i++) {
      host.dispatch(effEditIdle);
      window->sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // What the screen shows in the window's client area, pixels 0x00RRGGBB row by row.
  std::vector<uint32_t> capture() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    POINT origin{0, 0};
    ClientToScreen(static_cast<HWND>(window->nativeWindow()), &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, kWidth, kHeight, screen, origin.x, origin.y, SRCCOPY);
    SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    return pixels;
  }
  static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * kWidth + x];
  }
  static int whiteIn(const std::vector<uint32_t>& pixels, int left, int top, int right,
                     int bottom) {
    int n = 0;
    for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++) n += at(pixels, x, y) == 0xFFFFFFu;
    return n;
  }

  PluginHost host;
  std::unique_ptr<EditorWindow> window;
};

TEST_F(WindowsEditor, ShowsTheFrameInTheHostsWindow) {
  const std::vector<uint32_t> pixels = capture();
  EXPECT_EQ(at(pixels, 10, 60), 0xFF0000u);
  EXPECT_EQ(at(pixels, 150, 90), 0x0000FFu);
  EXPECT_GT(whiteIn(pixels, 40, 4, 120, 24), 10);  // the title's letters
  EXPECT_EQ(whiteIn(pixels, 0, 40, kWidth, kHeight), 0);
}

TEST_F(WindowsEditor, AClickReachesTheViewAndTheHost) {
  ASSERT_TRUE(window->movePointer(40, 60));
  idle(3);
  ASSERT_TRUE(window->setButton(true));
  idle(3);
  ASSERT_TRUE(window->setButton(false));
  idle(5);
  const std::vector<uint32_t> pixels = capture();
  EXPECT_EQ(at(pixels, 40, 60), 0x00FF00u);
  EXPECT_EQ(at(pixels, 44, 64), 0x00FF00u);  // the square's corners
  EXPECT_EQ(at(pixels, 45, 60), 0xFF0000u);
  ASSERT_EQ(host.automations.size(), 1u);
  EXPECT_EQ(host.automations[0].first, 0);
  EXPECT_FLOAT_EQ(host.automations[0].second, 0.25f);
}

}  // namespace
