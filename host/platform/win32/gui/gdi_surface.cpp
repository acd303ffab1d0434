// The Windows backend of the toolkit's pixel surface: a top-down 32-bit DIB section whose bits
// are the surface's pixels (0x00RRGGBB is the DIB's blue, green, red, unused byte order), with
// text drawn into it by GDI without antialiasing, and PNG output of our own.
#include <windows.h>

#include <cmath>
#include <cstring>

#include "host/gui/cplatform.h"
#include "host/platform/win32/gui/png_file.h"

namespace VSTGUI {

namespace {

class GdiSurface : public PlatformSurface {
 public:
  GdiSurface(HDC dc, HBITMAP bitmap, HGDIOBJ previous, uint32_t* bits, int w, int h)
      : dc(dc), bitmap(bitmap), previousBitmap(previous), bits(bits), w(w), h(h) {}
  ~GdiSurface() override {
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  int width() const override { return w; }
  int height() const override { return h; }
  int stride() const override { return w; }

  uint32_t* pixels() override {
    GdiFlush();  // GDI may still be drawing text into the bits
    return bits;
  }
  void pixelsChanged() override {}

  void drawText(const char* text, const CRect& rect, const CRect& clip, const PlatformFont& font,
                CColor color, int align) override {
    if (!text || !*text) return;
    HFONT hfont = createFont(font);
    HGDIOBJ oldFont = SelectObject(dc, hfont);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, static_cast<int>(clip.left), static_cast<int>(clip.top),
                      static_cast<int>(clip.right), static_cast<int>(clip.bottom));
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SIZE extent{0, 0};
    const int length = static_cast<int>(std::strlen(text));
    GetTextExtentPoint32A(dc, text, length, &extent);
    long x = rect.left;
    if (align == 1) x = rect.left + static_cast<long>(std::floor((rect.width() - extent.cx) / 2.0));
    else if (align == 2) x = rect.right - extent.cx;
    const long baseline = rect.top + static_cast<long>(std::floor(
        (rect.height() - (metrics.tmAscent + metrics.tmDescent)) / 2.0 + metrics.tmAscent + 0.5));
    SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(color.red, color.green, color.blue));
    TextOutA(dc, static_cast<int>(x), static_cast<int>(baseline), text, length);
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont);
    DeleteObject(hfont);
    GdiFlush();
  }

  CCoord textWidth(const char* text, const PlatformFont& font) override {
    if (!text || !*text) return 0;
    HFONT hfont = createFont(font);
    HGDIOBJ oldFont = SelectObject(dc, hfont);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
    SelectObject(dc, oldFont);
    DeleteObject(hfont);
    return extent.cx;
  }

  bool writePng(const char* path) override { return writeRgbPng(path, pixels(), w, h, w); }

 private:
  // Text in exactly its colour: a font drawn without antialiasing, the em of the given pixel size.
  HFONT createFont(const PlatformFont& font) {
    const int size = font.size > 0 ? font.size : 12;
    const char* family = font.family ? font.family : "Arial";
    const bool symbol = lstrcmpiA(family, "Symbol") == 0;
    HFONT made = createFace(font, size, family, symbol);
    // A system without the Symbol face (Wine has none of its own) gets the metric-compatible
    // Standard Symbols PS that the Linux build draws it with, when that is there.
    if (symbol && !faceIs(made, "Symbol")) {
      HFONT standard = createFace(font, size, "Standard Symbols PS", false);
      if (faceIs(standard, "Standard Symbols PS")) {
        DeleteObject(made);
        return standard;
      }
      DeleteObject(standard);
    }
    return made;
  }
  static HFONT createFace(const PlatformFont& font, int size, const char* family, bool symbol) {
    return CreateFontA(-size, 0, 0, 0, (font.face & 1) ? FW_BOLD : FW_NORMAL,
                       (font.face & 2) ? TRUE : FALSE, (font.face & 4) ? TRUE : FALSE, FALSE,
                       symbol ? SYMBOL_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       family);
  }
  // Whether the font system gave the face asked for (it substitutes another one silently).
  bool faceIs(HFONT hfont, const char* family) {
    HGDIOBJ old = SelectObject(dc, hfont);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, old);
    return lstrcmpiA(face, family) == 0;
  }

  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previousBitmap;
  uint32_t* bits;
  int w, h;
};

}  // namespace

PlatformSurface* createPlatformSurface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  return new GdiSurface(dc, bitmap, previous, static_cast<uint32_t*>(bits), width, height);
}

}  // namespace VSTGUI
