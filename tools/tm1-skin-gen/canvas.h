// A picture that the skin generator paints and writes as a BMP file: flat fills, shapes given as
// signed distances (so that their edges are smoothed over one pixel) and text. Text goes through
// the toolkit's fonts, drawn four times larger into an offscreen and averaged down, so that the
// labels baked into the skins look smooth at their size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/gui/cdrawcontext.h"

namespace skingen {

using VSTGUI::CColor;
using VSTGUI::CHoriTxtAlign;
using VSTGUI::CRect;

inline CColor rgb(int r, int g, int b) {
  return CColor{static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                static_cast<unsigned char>(b), 0};
}
// a mixed with b: t = 0 gives a, 1 gives b.
CColor mix(CColor a, CColor b, double t);

// A text style: the toolkit font id, a pixel size (0: the font's own), face bits, colour.
struct TextStyle {
  VSTGUI::CFont font = VSTGUI::kNormalFont;
  int size = 0;
  long face = 0;
  CColor color = rgb(255, 255, 255);
};

class Canvas {
 public:
  Canvas(int width, int height, CColor fill);

  int width() const { return w; }
  int height() const { return h; }
  CColor at(int x, int y) const;
  void set(int x, int y, CColor c);
  // c laid over the pixel with coverage alpha (0 to 1).
  void blend(int x, int y, CColor c, double alpha);

  void fill(const CRect& r, CColor c);
  // A shape given by its signed distance (negative inside) at pixel centres, within bounds.
  void shape(const CRect& bounds, const std::function<double(double, double)>& distance,
             CColor c);
  void roundRect(const CRect& r, double radius, CColor c);
  // A rounded rectangle outline of width 1 inside r, over a fill.
  void field(const CRect& r, double radius, CColor fillColor, CColor border);
  void circle(double cx, double cy, double radius, CColor c);
  // A line of the given thickness with round ends.
  void line(double x1, double y1, double x2, double y2, double thickness, CColor c);
  // An arc of a ring from angle a0 to a1 (radians, counter-clockwise from the right, y up).
  void arc(double cx, double cy, double radius, double thickness, double a0, double a1, CColor c);
  // A small triangle pointing down, centred at (cx, cy).
  void arrowDown(double cx, double cy, double size, CColor c);

  // Text inside r, vertically centred, smoothed.
  void text(const std::string& s, const CRect& r, const TextStyle& style,
            CHoriTxtAlign align = VSTGUI::kCenterText);
  // The width of a text in pixels at its size.
  static int textWidth(const std::string& s, const TextStyle& style);

  // The picture as a 24-bit BMP file.
  std::string bmp() const;

 private:
  int w, h;
  std::vector<CColor> pixels;
};

}  // namespace skingen
