// The cairo backend of the toolkit's pixel surface: a cairo image surface of 24-bit RGB pixels
// (each a 32-bit word 0x00RRGGBB), with text drawn by cairo through fontconfig ("Arial" resolves
// to Liberation Sans, "Symbol" to Standard Symbols PS) and PNG output.
#include <cairo.h>
#include <strings.h>

#include <cmath>
#include <string>

#include "host/gui/cplatform.h"

namespace VSTGUI {

namespace {

// The toolkit's text is 8-bit, one character a byte, as in Latin-1; cairo takes UTF-8.
std::string utf8FromLatin1(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (*p < 0x80) {
      out += static_cast<char>(*p);
    } else {
      out += static_cast<char>(0xc0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3f));
    }
  }
  return out;
}

// The face that draws a family. A Symbol font shows the character codes as Greek letters and
// signs ("a" is alpha); the Standard Symbols PS face is laid out that way, whereas fontconfig's
// substitute for "Symbol" may be a plain Latin face on a machine that lacks it.
const char* faceOf(const char* family) {
  if (family && strcasecmp(family, "Symbol") == 0) return "Standard Symbols PS";
  return family ? family : "Arial";
}

class CairoSurface : public PlatformSurface {
 public:
  explicit CairoSurface(cairo_surface_t* s) : surface(s) {}
  ~CairoSurface() override { cairo_surface_destroy(surface); }

  int width() const override { return cairo_image_surface_get_width(surface); }
  int height() const override { return cairo_image_surface_get_height(surface); }
  int stride() const override { return cairo_image_surface_get_stride(surface) / 4; }

  uint32_t* pixels() override {
    // Cairo's own drawing (text) must be finished before the pixels are read.
    if (cairoDrew) {
      cairo_surface_flush(surface);
      cairoDrew = false;
    }
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  }
  void pixelsChanged() override { directWrites = true; }

  void drawText(const char* text, const CRect& rect, const CRect& clip, const PlatformFont& font,
                CColor color, int align) override {
    cairo_t* cr = beginCairo();
    cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cr);
    selectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const std::string utf8 = utf8FromLatin1(text ? text : "");
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8.c_str(), &te);
    const double advance = te.x_advance;
    double x = rect.left;
    if (align == 1) x = rect.left + std::floor((rect.width() - advance) / 2);
    else if (align == 2) x = rect.right - std::ceil(advance);
    const double baseline =
        rect.top + std::floor((rect.height() - (fe.ascent + fe.descent)) / 2 + fe.ascent + 0.5);
    cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
    if (font.face & 4) {
      cairo_rectangle(cr, x, baseline + 1, std::ceil(advance), 1);
      cairo_fill(cr);
    }
    endCairo(cr);
  }

  CCoord textWidth(const char* text, const PlatformFont& font) override {
    cairo_t* cr = beginCairo();
    selectFont(cr, font);
    const std::string utf8 = utf8FromLatin1(text ? text : "");
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8.c_str(), &te);
    cairo_destroy(cr);
    return static_cast<CCoord>(std::ceil(te.x_advance));
  }

  bool writePng(const char* path) override {
    syncForCairo();
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  }

 private:
  void syncForCairo() {
    if (directWrites) {
      cairo_surface_mark_dirty(surface);
      directWrites = false;
    }
  }
  cairo_t* beginCairo() {
    syncForCairo();
    cairo_t* cr = cairo_create(surface);
    // Text in exactly its colour: no antialiasing, hinted outlines and whole-pixel metrics.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
  }
  void endCairo(cairo_t* cr) {
    cairo_destroy(cr);
    cairoDrew = true;
  }
  static void selectFont(cairo_t* cr, const PlatformFont& font) {
    cairo_select_font_face(cr, faceOf(font.family),
                           (font.face & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (font.face & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size > 0 ? font.size : 12);
  }

  cairo_surface_t* surface;
  bool cairoDrew = false;
  bool directWrites = false;
};

}  // namespace

PlatformSurface* createPlatformSurface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return new CairoSurface(s);
}

}  // namespace VSTGUI

// gcc says that the address sanitizer is on with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TM1_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TM1_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TM1_ADDRESS_SANITIZER)
// Fontconfig stores its patterns as offsets rather than pointers, so the leak checker takes the
// font caches that cairo's text drawing keeps for the whole process as leaked. They are not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
