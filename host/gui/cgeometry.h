// Geometry and colour types of the toolkit: points, rectangles and the four-byte colour record.
//
// Coordinates are whole pixels. A rectangle spans the columns left .. right - 1 and the rows
// top .. bottom - 1 when it is tested or filled; its width is right - left.
#pragma once

namespace VSTGUI {

typedef long CCoord;

struct CPoint {
  CPoint() : h(0), v(0) {}
  CPoint(CCoord h, CCoord v) : h(h), v(v) {}

  CPoint& operator()(CCoord newH, CCoord newV) {
    h = newH;
    v = newV;
    return *this;
  }
  bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
  bool operator!=(const CPoint& other) const { return !(*this == other); }
  CPoint& offset(CCoord dh, CCoord dv) {
    h += dh;
    v += dv;
    return *this;
  }

  CCoord h;  // horizontal position
  CCoord v;  // vertical position
};

struct CRect {
  CRect() : left(0), top(0), right(0), bottom(0) {}
  CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
      : left(left), top(top), right(right), bottom(bottom) {}

  CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
  }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }

  CCoord width() const { return right - left; }
  CCoord height() const { return bottom - top; }
  CCoord getWidth() const { return width(); }
  CCoord getHeight() const { return height(); }
  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }
  CPoint getTopLeft() const { return CPoint(left, top); }
  CPoint getBottomRight() const { return CPoint(right, bottom); }

  CRect& offset(CCoord x, CCoord y) {
    left += x;
    right += x;
    top += y;
    bottom += y;
    return *this;
  }
  // Moves the rectangle so that its top-left corner is (x, y), keeping its size.
  CRect& moveTo(CCoord x, CCoord y) {
    CCoord w = width(), h = height();
    left = x;
    top = y;
    right = x + w;
    bottom = y + h;
    return *this;
  }
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool pointInside(const CPoint& p) const {
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
  }
  bool rectOverlap(const CRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // Intersects this rectangle with o; an empty result keeps left <= right and top <= bottom.
  CRect& bound(const CRect& o) {
    if (left < o.left) left = o.left;
    if (top < o.top) top = o.top;
    if (right > o.right) right = o.right;
    if (bottom > o.bottom) bottom = o.bottom;
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return *this;
  }
  // Grows this rectangle to cover o as well; an empty rectangle takes o as it is.
  CRect& unite(const CRect& o) {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return *this = o;
    if (o.left < left) left = o.left;
    if (o.top < top) top = o.top;
    if (o.right > right) right = o.right;
    if (o.bottom > bottom) bottom = o.bottom;
    return *this;
  }

  CCoord left, top, right, bottom;
};

// A colour: red, green, blue and a fourth byte that drawing ignores.
struct CColor {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
  unsigned char alpha;

  bool operator==(const CColor& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  bool operator!=(const CColor& o) const { return !(*this == o); }
  // True when the visible components agree (the fourth byte is not compared).
  bool sameRgb(const CColor& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
};

inline CColor MakeCColor(unsigned char red = 0, unsigned char green = 0, unsigned char blue = 0,
                         unsigned char alpha = 255) {
  CColor c = {red, green, blue, alpha};
  return c;
}

extern const CColor kBlackCColor;
extern const CColor kWhiteCColor;
extern const CColor kGreyCColor;
extern const CColor kRedCColor;
extern const CColor kGreenCColor;
extern const CColor kBlueCColor;
extern const CColor kYellowCColor;
extern const CColor kCyanCColor;
extern const CColor kMagentaCColor;

// The toolkit's transparent key colour (white until an editor changes it). Every bitmap takes the
// key in force when it is created; a transparent draw of the bitmap skips pixels of that colour.
extern CColor kTransparentCColor;

}  // namespace VSTGUI
