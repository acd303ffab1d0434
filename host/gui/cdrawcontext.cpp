/*
 * Draws lines, rectangles, points and text into a platform surface, and copies offscreen surfaces
 * into other contexts. Public calls take context coordinates; these are moved by the offset,
 * multiplied by the scale (1 or 2) and passed to helpers that work in surface pixels. The clip
 * rectangle is held in surface pixels too, and the pixel writers rely on it to stay inside the
 * surface. Drawing also widens one touched rectangle, which takeTouchedArea hands over and
 * empties.
 */
#include "host/gui/cdrawcontext.h"

#include <algorithm>
#include <cstdlib>

#include "host/gui/cframe.h"
#include "host/gui/cplatform.h"

namespace VSTGUI {

namespace {

struct FontEntry {
  const char* family;
  int size;
};

// Indexed directly by font id, so the order of the entries must follow the ids.
const FontEntry kFonts[kNumStandardFonts] = {
    {"Arial", 12}, {"Arial", 18}, {"Arial", 14}, {"Arial", 12},
    {"Arial", 11}, {"Arial", 10}, {"Arial", 9},  {"Symbol", 13},
};

// Ids outside the table fall back to entry 0, so the lookups below never index past its ends.
long validFont(long id) { return (id < 0 || id >= kNumStandardFonts) ? 0 : id; }

}  // namespace

const char* fontFamily(long fontId) { return kFonts[validFont(fontId)].family; }
int fontDefaultSize(long fontId) { return kFonts[validFont(fontId)].size; }

CDrawContext::CDrawContext(CFrame* frame, PlatformSurface* surface)
    : frame(frame), surface(surface), frameColor(kWhiteCColor), fillColor(kBlackCColor),
      fontColor(kWhiteCColor), fontSize(fontDefaultSize(kSystemFont)) {
  resetClipRect();
}

CDrawContext::~CDrawContext() {}

// ---- clipping and the touched area

void CDrawContext::setScale(int newScale) {
  // Any value other than 2 becomes 1. The clip is then reset because an earlier one was stored in
  // surface pixels of the old scale.
  scale = newScale == 2 ? 2 : 1;
  resetClipRect();
}

CRect CDrawContext::toSurface(const CRect& rect) const {
  CRect r(rect);
  // The offset is in context coordinates, so it must be added before scaling: left 3 with offset
  // 10 at scale 2 becomes 26.
  r.offset(offset.h, offset.v);
  if (scale != 1) r = CRect(r.left * scale, r.top * scale, r.right * scale, r.bottom * scale);
  return r;
}

void CDrawContext::resetClipRect() {
  // Without a surface the clip is empty.
  clipRect = surface ? CRect(0, 0, surface->width(), surface->height()) : CRect();
}

void CDrawContext::setClipRect(const CRect& clip) {
  CRect c = toSurface(clip);
  // Cutting to the surface here is what lets plot and fillSurface check against the clip alone.
  if (surface) c.bound(CRect(0, 0, surface->width(), surface->height()));
  else c = CRect();
  clipRect = c;
}

CRect& CDrawContext::getClipRect(CRect& clip) const {
  // Converts back to context coordinates, rounding right and bottom up so that a partly covered
  // pixel still counts: at scale 2 a clip from 3 to 5 is reported as 1 to 3.
  clip = CRect(clipRect.left / scale, clipRect.top / scale, (clipRect.right + scale - 1) / scale,
               (clipRect.bottom + scale - 1) / scale);
  clip.offset(-offset.h, -offset.v);
  return clip;
}

CRect CDrawContext::surfaceClip() const { return clipRect; }

void CDrawContext::touch(const CRect& surfaceArea) { touched.unite(surfaceArea); }

CRect CDrawContext::takeTouchedArea() {
  CRect t = touched;
  touched = CRect();
  return t;
}

// ---- pixels

void CDrawContext::plot(CCoord x, CCoord y, uint32_t pixel) {
  if (!surface || x < clipRect.left || x >= clipRect.right || y < clipRect.top ||
      y >= clipRect.bottom)
    return;
  uint32_t& p = surface->pixels()[y * surface->stride() + x];
  switch (drawMode) {
    case kOrMode: p |= pixel; break;
    case kXorMode: p ^= pixel; break;
    default: p = pixel; break;
  }
  // Keeps the fourth byte 0 whatever the mode combined, as the bitmap code expects of its pixels.
  p &= 0x00ffffffu;
  surface->pixelsChanged();
  touch(CRect(x, y, x + 1, y + 1));
}

// The area is in surface pixels, with right and bottom excluded. It is passed by value, so cutting
// it to the clip does not change the caller's rectangle.
void CDrawContext::fillSurface(CRect area, uint32_t pixel) {
  if (!surface) return;
  area.bound(clipRect);
  if (area.isEmpty()) return;
  uint32_t* base = surface->pixels();
  const int stride = surface->stride();
  for (CCoord y = area.top; y < area.bottom; y++) {
    uint32_t* row = base + y * stride;
    for (CCoord x = area.left; x < area.right; x++) {
      switch (drawMode) {
        case kOrMode: row[x] |= pixel; break;
        case kXorMode: row[x] ^= pixel; break;
        default: row[x] = pixel; break;
      }
      row[x] &= 0x00ffffffu;
    }
  }
  surface->pixelsChanged();
  touch(area);
}

void CDrawContext::drawLineSurface(CCoord x0, CCoord y0, CCoord x1, CCoord y1, uint32_t pixel) {
  // Bresenham, both ends included; at scale 2 each pixel of the line is the top-left of a block
  // as wide as the line's scaled width, so that the line covers the pixels' blocks at its ends.
  const CCoord width = lineWidth * scale;
  // The pen reaches before pixels to the left and above, and after pixels to the right and below.
  // Width 3 at scale 1 gives 1 and 1; at scale 2 it is 6 pixels wide with 2 and 3, so before stays
  // a whole number of blocks.
  const CCoord before = scale == 1 ? (width - 1) / 2 : (lineWidth - 1) / 2 * scale;
  const CCoord after = width - 1 - before;
  // A solid line along an axis covers one rectangle, filled at once (the grids and frames of the
  // lanes are drawn so). Xor with a wide pen is left to the loop below, where the pen's blocks
  // overlap and cancel.
  if ((x0 == x1 || y0 == y1) && lineStyle != kLineOnOffDash &&
      (width <= 1 || drawMode != kXorMode)) {
    // The extra 1 is there because the line includes its end but fillSurface excludes right and
    // bottom: (2,5) to (6,5) with width 1 fills (2,5,7,6), five pixels.
    fillSurface(CRect(std::min(x0, x1) - before, std::min(y0, y1) - before,
                      std::max(x0, x1) + after + 1, std::max(y0, y1) + after + 1),
                pixel);
    return;
  }
  // dy is kept negative so that err can hold both distances in one sum. From (0,0) to (3,1), err
  // starts at 2 and the loop visits (0,0), (1,0), (2,1), (3,1).
  const CCoord dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
  const CCoord sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  CCoord err = dx + dy;
  long step = 0;
  for (;;) {
    // A dash is one pixel of the frame's coordinates: at scale 2 its block is stamped once.
    if (lineStyle != kLineOnOffDash || (step % (2 * scale)) == 0) {
      if (width <= 1) plot(x0, y0, pixel);
      else fillSurface(CRect(x0 - before, y0 - before, x0 + after + 1, y0 + after + 1), pixel);
    }
    step++;
    // Tested after drawing and before moving, so the end point is drawn and a line of zero length
    // gives one dot.
    if (x0 == x1 && y0 == y1) break;
    const CCoord e2 = 2 * err;
    // Both tests use the same e2, taken before err changes; when both hold, the step is diagonal.
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// ---- lines

void CDrawContext::moveTo(const CPoint& point) { penLoc = point; }

// The pen position is stored without offset or scale, so a change of either between calls applies
// to the start point as well.
void CDrawContext::lineTo(const CPoint& point) {
  drawLineSurface((penLoc.h + offset.h) * scale, (penLoc.v + offset.v) * scale,
                  (point.h + offset.h) * scale, (point.v + offset.v) * scale, pixelOf(frameColor));
  penLoc = point;
}

void CDrawContext::polyLine(const CPoint* points, long numberOfPoints) {
  if (!points || numberOfPoints <= 0) return;
  moveTo(points[0]);
  if (numberOfPoints == 1) {
    // A line from the point to itself draws a single dot, where the loop below would draw nothing.
    lineTo(points[0]);
    return;
  }
  for (long i = 1; i < numberOfPoints; i++) lineTo(points[i]);
}

// Takes separate segments, so points must hold 2 * numberOfLines entries. The pen ends at the last
// segment's end.
void CDrawContext::drawLines(const CPoint* points, long numberOfLines) {
  if (!points) return;
  for (long i = 0; i < numberOfLines; i++) {
    moveTo(points[2 * i]);
    lineTo(points[2 * i + 1]);
  }
}

void CDrawContext::polyLineFine(const CPoint* points, long numberOfPoints) {
  if (!points || numberOfPoints <= 0) return;
  // Blocks of scale x scale from each pixel of the line: the line width of 1 at this scale,
  // its pixels' top-left corners on the line.
  const CCoord savedWidth = lineWidth;
  const int savedScale = scale;
  const CCoord ox = offset.h * scale, oy = offset.v * scale;
  const int s = scale;
  // The points here are already at surface resolution; only the offset still needs scaling. With
  // scale at 1, drawLineSurface does not multiply the width again. Both members are put back at
  // the end, and the caller's own line width has no effect on this line.
  scale = 1;
  lineWidth = s;  // a block of s with before = (s - 1) / 2 = 0 for s = 2
  const uint32_t pixel = pixelOf(frameColor);
  // A single point starts at 0 and is joined to itself, giving one block; otherwise each point is
  // joined to the one before it.
  for (long i = numberOfPoints == 1 ? 0 : 1; i < numberOfPoints; i++) {
    const CPoint& a = points[i == 0 ? 0 : i - 1];
    const CPoint& b = points[i];
    drawLineSurface(a.h + ox, a.v + oy, b.h + ox, b.v + oy, pixel);
  }
  scale = savedScale;
  lineWidth = savedWidth;
}

void CDrawContext::drawPointFine(const CPoint& point, CColor color) {
  // The point counts surface pixels from the scaled offset, so at scale 2 a block can start on an
  // odd pixel, which drawPoint cannot do.
  const CCoord x = point.h + offset.h * scale, y = point.v + offset.v * scale;
  fillSurface(CRect(x, y, x + scale, y + scale), pixelOf(color));
}

// ---- rectangles and pixels

void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle) {
  // The fill comes first so that the frame stays on top. The fill leaves out right and bottom but
  // the frame's lines run on them: (0,0,10,5) at scale 1 fills columns 0 to 9, and a stroke of
  // width 1 also marks column 10 and row 5.
  const CRect r = toSurface(rect);
  if (drawStyle == kDrawFilled || drawStyle == kDrawFilledAndStroked)
    fillSurface(r, pixelOf(fillColor));
  if (drawStyle == kDrawStroked || drawStyle == kDrawFilledAndStroked) {
    const uint32_t p = pixelOf(frameColor);
    drawLineSurface(r.left, r.top, r.right, r.top, p);
    drawLineSurface(r.right, r.top, r.right, r.bottom, p);
    drawLineSurface(r.right, r.bottom, r.left, r.bottom, p);
    drawLineSurface(r.left, r.bottom, r.left, r.top, p);
  }
}

void CDrawContext::fillRect(const CRect& rect) { drawRect(rect, kDrawFilled); }

void CDrawContext::drawPoint(const CPoint& point, CColor color) {
  if (scale == 1)
    plot(point.h + offset.h, point.v + offset.v, pixelOf(color));
  else
    fillSurface(toSurface(CRect(point.h, point.v, point.h + 1, point.v + 1)), pixelOf(color));
}

CColor CDrawContext::getPoint(const CPoint& point) {
  // Checked against the surface, not the clip, so pixels outside the clip can still be read. At
  // scale 2 this is the top-left pixel of the point's block.
  const CCoord x = (point.h + offset.h) * scale, y = (point.v + offset.v) * scale;
  if (!surface || x < 0 || y < 0 || x >= surface->width() || y >= surface->height())
    return colorOf(0);
  return colorOf(surface->pixels()[y * surface->stride() + x]);
}

// ---- text

void CDrawContext::setFont(CFont fontID, const long size, long style) {
  font = static_cast<CFont>(validFont(fontID));
  // Uses the corrected id, so an unknown font given without a size gets entry 0's 12.
  fontSize = size > 0 ? size : fontDefaultSize(font);
  fontStyle = style;
}

namespace {
PlatformFont platformFont(CFont font, long size, long style) {
  // The system font is always bold.
  return PlatformFont{fontFamily(font), static_cast<int>(size),
                      font == kSystemFont ? (style | kBoldFace) : style};
}
}  // namespace

CCoord CDrawContext::getStringWidth(const char* string) {
  if (!surface || !string) return 0;
  // Measured at the size that is really drawn, then brought back to context units and rounded
  // down: 25 surface pixels at scale 2 give 12.
  return surface->textWidth(string, platformFont(font, fontSize * scale, fontStyle)) / scale;
}

void CDrawContext::drawString(const char* string, const CRect& rect, const short opaque,
                              const CHoriTxtAlign hAlign) {
  if (!surface) return;
  // Done before the check for an empty string, so an opaque empty text still clears its box.
  if (opaque) fillRect(rect);
  if (!string || !*string) return;
  const CRect r = toSurface(rect);
  CRect clip(r);
  clip.bound(clipRect);
  if (clip.isEmpty()) return;
  // The full rectangle goes along with the clip, so that alignment does not depend on how much of
  // the box is visible.
  surface->drawText(string, r, clip, platformFont(font, fontSize * scale, fontStyle), fontColor,
                    static_cast<int>(hAlign));
  touch(clip);
}

// ---- mouse

long CDrawContext::getMouseButtons() { return frame ? frame->getCurrentMouseButtons() : 0; }

void CDrawContext::getMouseLocation(CPoint& point) {
  point = CPoint();
  if (frame) frame->getCurrentLocation(point);
  // The frame's position becomes relative to this context's offset, the reverse of what drawing
  // does.
  point.offset(-offset.h, -offset.v);
}

// ---- offscreen

namespace {
int frameScale(CFrame* frame) { return frame ? frame->getScale() : 1; }
}  // namespace

// Sizes below 1 or from 1 << 20 up get no surface, which also keeps the scaled sizes small. The
// context then has size 0 x 0.
COffscreenContext::COffscreenContext(CFrame* frame, long width, long height,
                                     const CColor backgroundColor)
    : CDrawContext(frame, (width > 0 && height > 0 && width < (1l << 20) && height < (1l << 20))
                              ? createPlatformSurface(width * frameScale(frame),
                                                      height * frameScale(frame))
                              : nullptr),
      width(width), height(height) {
  scale = frameScale(frame);
  resetClipRect();
  if (surface) {
    fillSurface(CRect(0, 0, surface->width(), surface->height()), pixelOf(backgroundColor));
    // Drops the background fill from the touched area, so that only later drawing is reported.
    takeTouchedArea();
  } else {
    this->width = this->height = 0;
  }
}

// The base class leaves its surface alone; an offscreen creates its own and must delete it.
COffscreenContext::~COffscreenContext() { delete surface; }

void COffscreenContext::copyFrom(CDrawContext* pContext, CRect destRect, CPoint srcOffset) {
  if (!surface || !pContext || !pContext->getSurface()) return;
  PlatformSurface* dst = pContext->getSurface();
  // Both in surface pixels: the destination at its context's scale, the source at this one's.
  destRect = pContext->toSurface(destRect);
  const int ds = pContext->getScale();
  srcOffset = CPoint(srcOffset.h * scale, srcOffset.v * scale);
  const CCoord sw = surface->width(), sh = surface->height();
  CRect area(destRect);
  area.bound(pContext->surfaceClip());
  if (area.isEmpty()) return;
  const uint32_t* src = surface->pixels();
  const int sStride = surface->stride();
  uint32_t* d = dst->pixels();
  const int dStride = dst->stride();
  for (CCoord y = area.top; y < area.bottom; y++) {
    // Converts between the two scales. Five rows down, an offscreen at scale 1 copied into a
    // context at scale 2 reads row 2, so each pixel is doubled; with equal scales it reads row 5.
    const CCoord sy = (y - destRect.top) * scale / ds + srcOffset.v;
    if (sy < 0 || sy >= sh) continue;
    for (CCoord x = area.left; x < area.right; x++) {
      const CCoord sx = (x - destRect.left) * scale / ds + srcOffset.h;
      if (sx < 0 || sx >= sw) continue;
      d[y * dStride + x] = src[sy * sStride + sx];
    }
  }
  dst->pixelsChanged();
  pContext->touch(area);
}

// Copies in the same direction as copyFrom, from this offscreen into pContext; only the way the
// areas are given differs. The size comes from srcRect, so nothing is stretched in context
// coordinates.
void COffscreenContext::copyTo(CDrawContext* pContext, CRect& srcRect, CPoint destOffset) {
  CRect dest(destOffset.h, destOffset.v, destOffset.h + srcRect.width(),
             destOffset.v + srcRect.height());
  copyFrom(pContext, dest, CPoint(srcRect.left, srcRect.top));
}

bool COffscreenContext::writePng(const char* path) {
  return surface && path && surface->writePng(path);
}

}  // namespace VSTGUI
