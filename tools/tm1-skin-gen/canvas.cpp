/*
 * Paints into an array of pixels stored row by row, which bmp packs into a 24-bit file. The round
 * shapes, the line and the arrow pass shape a bounding rectangle and a distance function; shape
 * turns each distance into a coverage, blend mixes the colour in by that amount and set stores it.
 * Text reaches blend another way, its coverage averaged from an enlarged offscreen drawing. Pixels
 * outside the picture are dropped in set, so painting may run over the edges. Whatever is painted
 * later covers what was there.
 */
#include "tools/tm1-skin-gen/canvas.h"

#include <algorithm>
#include <cmath>

#include "base/bmp_file.h"
#include "host/gui/cplatform.h"

using namespace VSTGUI;

namespace skingen {

namespace {

constexpr int kTextScale = 4;  // text is drawn this many times larger and averaged down
constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest whole value and saturates, so a mix with t outside 0 to 1 cannot wrap a
// channel round.
unsigned char channel(double v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

double roundRectDistance(double x, double y, const CRect& r, double radius) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double hx = (r.right - r.left) / 2.0 - radius, hy = (r.bottom - r.top) / 2.0 - radius;
  const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace

CColor mix(CColor a, CColor b, double t) {
  return CColor{channel(a.red + (b.red - a.red) * t), channel(a.green + (b.green - a.green) * t),
                channel(a.blue + (b.blue - a.blue) * t), 0};
}

// The width is widened to size_t before the multiplication, so the product is not computed in int.
Canvas::Canvas(int width, int height, CColor fill)
    : w(width), h(height), pixels(static_cast<size_t>(width) * height, fill) {}

CColor Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return rgb(0, 0, 0);
  return pixels[static_cast<size_t>(y) * w + x];
}

// Alpha is cleared so that stored pixels differ only in colour; coverage is used up in blend and
// not kept.
void Canvas::set(int x, int y, CColor c) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  c.alpha = 0;
  pixels[static_cast<size_t>(y) * w + x] = c;
}

void Canvas::blend(int x, int y, CColor c, double alpha) {
  if (alpha <= 0) return;
  set(x, y, alpha >= 1 ? c : mix(at(x, y), c, alpha));
}

// Right and bottom are exclusive, so a rectangle from 33 to 34 is one row, and one without width
// or height paints nothing.
void Canvas::fill(const CRect& r, CColor c) {
  for (CCoord y = std::max<CCoord>(r.top, 0); y < std::min<CCoord>(r.bottom, h); y++)
    for (CCoord x = std::max<CCoord>(r.left, 0); x < std::min<CCoord>(r.right, w); x++)
      set(static_cast<int>(x), static_cast<int>(y), c);
}

void Canvas::shape(const CRect& bounds, const std::function<double(double, double)>& distance,
                   CColor c) {
  // One pixel is added on each side because the smoothed edge reaches half a pixel beyond the
  // outline.
  for (CCoord y = std::max<CCoord>(bounds.top - 1, 0); y < std::min<CCoord>(bounds.bottom + 1, h); y++)
    for (CCoord x = std::max<CCoord>(bounds.left - 1, 0); x < std::min<CCoord>(bounds.right + 1, w);
         x++) {
      const double d = distance(x + 0.5, y + 0.5);
      // A centre lying on the outline (d = 0) is half covered; half a pixel inside gives 1, half a
      // pixel outside 0.
      blend(static_cast<int>(x), static_cast<int>(y), c, std::clamp(0.5 - d, 0.0, 1.0));
    }
}

void Canvas::roundRect(const CRect& r, double radius, CColor c) {
  shape(r, [&](double x, double y) { return roundRectDistance(x, y, r, radius); }, c);
}

// The border is the one-pixel rim left showing by the second rectangle, so the order matters. The
// inner radius is one less to keep the corners concentric, and stops at 0 for square ones.
void Canvas::field(const CRect& r, double radius, CColor fillColor, CColor border) {
  roundRect(r, radius, border);
  CRect inner(r);
  inner.inset(1, 1);
  roundRect(inner, std::max(0.0, radius - 1), fillColor);
}

void Canvas::circle(double cx, double cy, double radius, CColor c) {
  // The casts cut off fractions, so the far sides get one more pixel to keep the whole circle
  // within the bounds.
  const CRect b(static_cast<CCoord>(cx - radius), static_cast<CCoord>(cy - radius),
                static_cast<CCoord>(cx + radius + 1), static_cast<CCoord>(cy + radius + 1));
  shape(b, [&](double x, double y) { return std::hypot(x - cx, y - cy) - radius; }, c);
}

void Canvas::line(double x1, double y1, double x2, double y2, double thickness, CColor c) {
  const CRect b(static_cast<CCoord>(std::min(x1, x2) - thickness),
                static_cast<CCoord>(std::min(y1, y2) - thickness),
                static_cast<CCoord>(std::max(x1, x2) + thickness + 1),
                static_cast<CCoord>(std::max(y1, y2) + thickness + 1));
  shape(b,
        [&](double x, double y) {
          const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
          // The nearest point of the segment, as a fraction of its length. Clamping it makes the
          // ends round, and a line of zero length becomes a dot instead of dividing by zero.
          const double t = len2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len2, 0.0, 1.0) : 0;
          return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy)) - thickness / 2;
        },
        c);
}

void Canvas::arc(double cx, double cy, double radius, double thickness, double a0, double a1,
                 CColor c) {
  if (a1 < a0) std::swap(a0, a1);
  const double r = radius + thickness;
  const CRect b(static_cast<CCoord>(cx - r), static_cast<CCoord>(cy - r),
                static_cast<CCoord>(cx + r + 1), static_cast<CCoord>(cy + r + 1));
  shape(b,
        [&](double x, double y) {
          // cy - y turns the picture's downward y into the upward one that the angles use.
          double a = std::atan2(cy - y, x - cx);
          // The angle brought into [a0, a0 + 2 pi).
          while (a < a0) a += 2 * kPi;
          while (a >= a0 + 2 * kPi) a -= 2 * kPi;
          // Within the sweep only the distance from the ring's middle line counts, so the
          // thickness lies half inside and half outside the radius.
          if (a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - radius) - thickness / 2;
          // Outside the sweep: the distance to the nearer round end.
          double best = 1e9;
          for (double e : {a0, a1}) {
            const double ex = cx + radius * std::cos(e), ey = cy - radius * std::sin(e);
            best = std::min(best, std::hypot(x - ex, y - ey) - thickness / 2);
          }
          return best;
        },
        c);
}

void Canvas::arrowDown(double cx, double cy, double size, CColor c) {
  const CRect b(static_cast<CCoord>(cx - size), static_cast<CCoord>(cy - size),
                static_cast<CCoord>(cx + size + 1), static_cast<CCoord>(cy + size + 1));
  const double half = size / 2;
  shape(b,
        [&](double x, double y) {
          // A triangle with its top edge at cy - half / 2 and its point at cy + half / 2.
          const double top = cy - half / 2, bottom = cy + half / 2;
          // Shrinks from half at the top edge to 0 at the point: with size 8 it is 4 at the top
          // and 2 in the middle row.
          const double width = (bottom - y) / (bottom - top) * half;  // half-width at this row
          const double dx = std::fabs(x - cx) - width;
          const double dy = std::max(top - y, y - bottom);
          return std::max(dx * 0.9, dy);
        },
        c);
}

void Canvas::text(const std::string& s, const CRect& r, const TextStyle& style,
                  CHoriTxtAlign align) {
  const long rw = r.width(), rh = r.height();
  if (rw <= 0 || rh <= 0 || s.empty()) return;
  // The offscreen has the size of r, so text too long for it is cut off there and cannot spill
  // over its neighbours.
  COffscreenContext big(nullptr, rw * kTextScale, rh * kTextScale, rgb(0, 0, 0));
  if (!big.isValid()) return;
  const long size = style.size > 0 ? style.size : fontDefaultSize(style.font);
  big.setFont(style.font, size * kTextScale, style.face);
  big.setFontColor(rgb(255, 255, 255));
  big.drawString(s.c_str(), CRect(0, 0, rw * kTextScale, rh * kTextScale), false, align);
  PlatformSurface* surface = big.getSurface();
  const uint32_t* p = surface->pixels();
  // Counts pixels, not bytes, as it indexes 32-bit values.
  const int stride = surface->stride();
  for (long y = 0; y < rh; y++)
    for (long x = 0; x < rw; x++) {
      int sum = 0;
      for (int j = 0; j < kTextScale; j++)
        for (int i = 0; i < kTextScale; i++)
          sum += (p[(y * kTextScale + j) * stride + x * kTextScale + i] >> 8) & 0xff;
      // White on black makes a sample's brightness its coverage: 8 lit samples of 16 give 2040 /
      // 4080 = 0.5.
      const double coverage = sum / (255.0 * kTextScale * kTextScale);
      blend(static_cast<int>(r.left + x), static_cast<int>(r.top + y), style.color, coverage);
    }
}

int Canvas::textWidth(const std::string& s, const TextStyle& style) {
  COffscreenContext big(nullptr, 8, 8, rgb(0, 0, 0));
  const long size = style.size > 0 ? style.size : fontDefaultSize(style.font);
  big.setFont(style.font, size * kTextScale, style.face);
  // Rounds up, so that a text measured at 41 enlarged pixels gets 11 and not 10.
  return static_cast<int>((big.getStringWidth(s.c_str()) + kTextScale - 1) / kTextScale);
}

std::string Canvas::bmp() const {
  return bmpFile24(w, h, [this](long x, long y) {
    const CColor c = at(static_cast<int>(x), static_cast<int>(y));
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
  });
}

}  // namespace skingen
