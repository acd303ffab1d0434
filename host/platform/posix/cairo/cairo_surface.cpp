// The cairo backend of the toolkit's pixel surface: a cairo image surface of 24-bit RGB pixels
// (each a 32-bit word 0x00RRGGBB), with text drawn by cairo through fontconfig ("Arial" resolves
// to Liberation Sans, "Symbol" to Standard Symbols PS) and PNG output.
//
// The cairo library (and the font, PNG and pixel libraries under it) is loaded when the first
// surface is made, not with the module: a host that only scans the plug-in, or runs it without
// opening its editor, does not pay for loading them.
#include <cairo.h>
#include <dlfcn.h>
#include <strings.h>

#include <cmath>
#include <string>

#include "host/gui/cplatform.h"

namespace {

// The cairo functions this backend calls, from the library loaded at the first use.
struct CairoLibrary {
  decltype(&::cairo_clip) cairo_clip = nullptr;
  decltype(&::cairo_create) cairo_create = nullptr;
  decltype(&::cairo_destroy) cairo_destroy = nullptr;
  decltype(&::cairo_fill) cairo_fill = nullptr;
  decltype(&::cairo_font_extents) cairo_font_extents = nullptr;
  decltype(&::cairo_font_options_create) cairo_font_options_create = nullptr;
  decltype(&::cairo_font_options_destroy) cairo_font_options_destroy = nullptr;
  decltype(&::cairo_font_options_set_antialias) cairo_font_options_set_antialias = nullptr;
  decltype(&::cairo_font_options_set_hint_metrics) cairo_font_options_set_hint_metrics = nullptr;
  decltype(&::cairo_font_options_set_hint_style) cairo_font_options_set_hint_style = nullptr;
  decltype(&::cairo_image_surface_create) cairo_image_surface_create = nullptr;
  decltype(&::cairo_image_surface_get_data) cairo_image_surface_get_data = nullptr;
  decltype(&::cairo_image_surface_get_height) cairo_image_surface_get_height = nullptr;
  decltype(&::cairo_image_surface_get_stride) cairo_image_surface_get_stride = nullptr;
  decltype(&::cairo_image_surface_get_width) cairo_image_surface_get_width = nullptr;
  decltype(&::cairo_move_to) cairo_move_to = nullptr;
  decltype(&::cairo_rectangle) cairo_rectangle = nullptr;
  decltype(&::cairo_select_font_face) cairo_select_font_face = nullptr;
  decltype(&::cairo_set_antialias) cairo_set_antialias = nullptr;
  decltype(&::cairo_set_font_options) cairo_set_font_options = nullptr;
  decltype(&::cairo_set_font_size) cairo_set_font_size = nullptr;
  decltype(&::cairo_set_source_rgb) cairo_set_source_rgb = nullptr;
  decltype(&::cairo_show_text) cairo_show_text = nullptr;
  decltype(&::cairo_surface_destroy) cairo_surface_destroy = nullptr;
  decltype(&::cairo_surface_flush) cairo_surface_flush = nullptr;
  decltype(&::cairo_surface_mark_dirty) cairo_surface_mark_dirty = nullptr;
  decltype(&::cairo_surface_status) cairo_surface_status = nullptr;
  decltype(&::cairo_surface_write_to_png) cairo_surface_write_to_png = nullptr;
  decltype(&::cairo_text_extents) cairo_text_extents = nullptr;
  bool ok = false;

  template <typename F>
  static bool resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
  }

  CairoLibrary() {
    // Never unloaded: the libraries under cairo keep what they set up for the whole process.
    void* handle = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    ok = true;
    ok = resolve(handle, "cairo_clip", cairo_clip) && ok;
    ok = resolve(handle, "cairo_create", cairo_create) && ok;
    ok = resolve(handle, "cairo_destroy", cairo_destroy) && ok;
    ok = resolve(handle, "cairo_fill", cairo_fill) && ok;
    ok = resolve(handle, "cairo_font_extents", cairo_font_extents) && ok;
    ok = resolve(handle, "cairo_font_options_create", cairo_font_options_create) && ok;
    ok = resolve(handle, "cairo_font_options_destroy", cairo_font_options_destroy) && ok;
    ok = resolve(handle, "cairo_font_options_set_antialias", cairo_font_options_set_antialias) && ok;
    ok = resolve(handle, "cairo_font_options_set_hint_metrics", cairo_font_options_set_hint_metrics) && ok;
    ok = resolve(handle, "cairo_font_options_set_hint_style", cairo_font_options_set_hint_style) && ok;
    ok = resolve(handle, "cairo_image_surface_create", cairo_image_surface_create) && ok;
    ok = resolve(handle, "cairo_image_surface_get_data", cairo_image_surface_get_data) && ok;
    ok = resolve(handle, "cairo_image_surface_get_height", cairo_image_surface_get_height) && ok;
    ok = resolve(handle, "cairo_image_surface_get_stride", cairo_image_surface_get_stride) && ok;
    ok = resolve(handle, "cairo_image_surface_get_width", cairo_image_surface_get_width) && ok;
    ok = resolve(handle, "cairo_move_to", cairo_move_to) && ok;
    ok = resolve(handle, "cairo_rectangle", cairo_rectangle) && ok;
    ok = resolve(handle, "cairo_select_font_face", cairo_select_font_face) && ok;
    ok = resolve(handle, "cairo_set_antialias", cairo_set_antialias) && ok;
    ok = resolve(handle, "cairo_set_font_options", cairo_set_font_options) && ok;
    ok = resolve(handle, "cairo_set_font_size", cairo_set_font_size) && ok;
    ok = resolve(handle, "cairo_set_source_rgb", cairo_set_source_rgb) && ok;
    ok = resolve(handle, "cairo_show_text", cairo_show_text) && ok;
    ok = resolve(handle, "cairo_surface_destroy", cairo_surface_destroy) && ok;
    ok = resolve(handle, "cairo_surface_flush", cairo_surface_flush) && ok;
    ok = resolve(handle, "cairo_surface_mark_dirty", cairo_surface_mark_dirty) && ok;
    ok = resolve(handle, "cairo_surface_status", cairo_surface_status) && ok;
    ok = resolve(handle, "cairo_surface_write_to_png", cairo_surface_write_to_png) && ok;
    ok = resolve(handle, "cairo_text_extents", cairo_text_extents) && ok;
  }
};

// Loaded by the first caller (a thread-safe static).
const CairoLibrary& cairoLibrary() {
  static const CairoLibrary library;
  return library;
}

}  // namespace

// From here on every cairo call goes through the loaded library.
#define cairo_clip cairoLibrary().cairo_clip
#define cairo_create cairoLibrary().cairo_create
#define cairo_destroy cairoLibrary().cairo_destroy
#define cairo_fill cairoLibrary().cairo_fill
#define cairo_font_extents cairoLibrary().cairo_font_extents
#define cairo_font_options_create cairoLibrary().cairo_font_options_create
#define cairo_font_options_destroy cairoLibrary().cairo_font_options_destroy
#define cairo_font_options_set_antialias cairoLibrary().cairo_font_options_set_antialias
#define cairo_font_options_set_hint_metrics cairoLibrary().cairo_font_options_set_hint_metrics
#define cairo_font_options_set_hint_style cairoLibrary().cairo_font_options_set_hint_style
#define cairo_image_surface_create cairoLibrary().cairo_image_surface_create
#define cairo_image_surface_get_data cairoLibrary().cairo_image_surface_get_data
#define cairo_image_surface_get_height cairoLibrary().cairo_image_surface_get_height
#define cairo_image_surface_get_stride cairoLibrary().cairo_image_surface_get_stride
#define cairo_image_surface_get_width cairoLibrary().cairo_image_surface_get_width
#define cairo_move_to cairoLibrary().cairo_move_to
#define cairo_rectangle cairoLibrary().cairo_rectangle
#define cairo_select_font_face cairoLibrary().cairo_select_font_face
#define cairo_set_antialias cairoLibrary().cairo_set_antialias
#define cairo_set_font_options cairoLibrary().cairo_set_font_options
#define cairo_set_font_size cairoLibrary().cairo_set_font_size
#define cairo_set_source_rgb cairoLibrary().cairo_set_source_rgb
#define cairo_show_text cairoLibrary().cairo_show_text
#define cairo_surface_destroy cairoLibrary().cairo_surface_destroy
#define cairo_surface_flush cairoLibrary().cairo_surface_flush
#define cairo_surface_mark_dirty cairoLibrary().cairo_surface_mark_dirty
#define cairo_surface_status cairoLibrary().cairo_surface_status
#define cairo_surface_write_to_png cairoLibrary().cairo_surface_write_to_png
#define cairo_text_extents cairoLibrary().cairo_text_extents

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
  if (width <= 0 || height <= 0 || !cairoLibrary().ok) return nullptr;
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
