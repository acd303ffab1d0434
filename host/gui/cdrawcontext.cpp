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

const FontEntry kFonts[kNumStandardFonts] = {
    {"Arial", 12}, {"Arial", 18}, {"Arial", 14}, {"Arial", 12},
    {"Arial", 11}, {"Arial", 10}, {"Arial", 9},  {"Symbol", 13},
};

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

void CDrawContext::resetClipRect() {
  clipRect = surface ? CRect(0, 0, surface->width(), surface->height()) : CRect();
}

void CDrawContext::setClipRect(const CRect& clip) {
  CRect c(clip);
  c.offset(offset.h, offset.v);
  if (surface) c.bound(CRect(0, 0, surface->width(), surface->height()));
  else c = CRect();
  clipRect = c;
}

CRect& CDrawContext::getClipRect(CRect& clip) const {
  clip = clipRect;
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
  p &= 0x00ffffffu;
  surface->pixelsChanged();
  touch(CRect(x, y, x + 1, y + 1));
}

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
  const CCoord before = (lineWidth - 1) / 2, after = lineWidth / 2;
  // A solid line along an axis covers one rectangle, filled at once (the grids and frames of the
  // lanes are drawn so). Xor with a wide pen is left to the loop below, where the pen's squares
  // overlap and cancel.
  if ((x0 == x1 || y0 == y1) && lineStyle != kLineOnOffDash &&
      (lineWidth <= 1 || drawMode != kXorMode)) {
    fillSurface(CRect(std::min(x0, x1) - before, std::min(y0, y1) - before,
                      std::max(x0, x1) + after + 1, std::max(y0, y1) + after + 1),
                pixel);
    return;
  }
  // Bresenham, both ends included.
  const CCoord dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
  const CCoord sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  CCoord err = dx + dy;
  long step = 0;
  for (;;) {
    if (lineStyle != kLineOnOffDash || (step & 1) == 0) {
      if (lineWidth <= 1) plot(x0, y0, pixel);
      else fillSurface(CRect(x0 - before, y0 - before, x0 + after + 1, y0 + after + 1), pixel);
    }
    step++;
    if (x0 == x1 && y0 == y1) break;
    const CCoord e2 = 2 * err;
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

void CDrawContext::lineTo(const CPoint& point) {
  drawLineSurface(penLoc.h + offset.h, penLoc.v + offset.v, point.h + offset.h,
                  point.v + offset.v, pixelOf(frameColor));
  penLoc = point;
}

void CDrawContext::polyLine(const CPoint* points, long numberOfPoints) {
  if (!points || numberOfPoints <= 0) return;
  moveTo(points[0]);
  if (numberOfPoints == 1) {
    lineTo(points[0]);
    return;
  }
  for (long i = 1; i < numberOfPoints; i++) lineTo(points[i]);
}

void CDrawContext::drawLines(const CPoint* points, long numberOfLines) {
  if (!points) return;
  for (long i = 0; i < numberOfLines; i++) {
    moveTo(points[2 * i]);
    lineTo(points[2 * i + 1]);
  }
}

// ---- rectangles and pixels

void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle) {
  CRect r(rect);
  r.offset(offset.h, offset.v);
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
  plot(point.h + offset.h, point.v + offset.v, pixelOf(color));
}

CColor CDrawContext::getPoint(const CPoint& point) {
  const CCoord x = point.h + offset.h, y = point.v + offset.v;
  if (!surface || x < 0 || y < 0 || x >= surface->width() || y >= surface->height())
    return colorOf(0);
  return colorOf(surface->pixels()[y * surface->stride() + x]);
}

// ---- text

void CDrawContext::setFont(CFont fontID, const long size, long style) {
  font = static_cast<CFont>(validFont(fontID));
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
  return surface->textWidth(string, platformFont(font, fontSize, fontStyle));
}

void CDrawContext::drawString(const char* string, const CRect& rect, const short opaque,
                              const CHoriTxtAlign hAlign) {
  if (!surface) return;
  if (opaque) fillRect(rect);
  if (!string || !*string) return;
  CRect r(rect);
  r.offset(offset.h, offset.v);
  CRect clip(r);
  clip.bound(clipRect);
  if (clip.isEmpty()) return;
  surface->drawText(string, r, clip, platformFont(font, fontSize, fontStyle), fontColor,
                    static_cast<int>(hAlign));
  touch(clip);
}

// ---- mouse

long CDrawContext::getMouseButtons() { return frame ? frame->getCurrentMouseButtons() : 0; }

void CDrawContext::getMouseLocation(CPoint& point) {
  point = CPoint();
  if (frame) frame->getCurrentLocation(point);
  point.offset(-offset.h, -offset.v);
}

// ---- offscreen

COffscreenContext::COffscreenContext(CFrame* frame, long width, long height,
                                     const CColor backgroundColor)
    : CDrawContext(frame, (width > 0 && height > 0) ? createPlatformSurface(width, height) : nullptr),
      width(width), height(height) {
  resetClipRect();
  if (surface) {
    fillSurface(CRect(0, 0, width, height), pixelOf(backgroundColor));
    takeTouchedArea();
  } else {
    this->width = this->height = 0;
  }
}

COffscreenContext::~COffscreenContext() { delete surface; }

void COffscreenContext::copyFrom(CDrawContext* pContext, CRect destRect, CPoint srcOffset) {
  if (!surface || !pContext || !pContext->getSurface()) return;
  PlatformSurface* dst = pContext->getSurface();
  const CPoint dOff = pContext->getOffset();
  destRect.offset(dOff.h, dOff.v);
  CRect area(destRect);
  area.bound(pContext->surfaceClip());
  if (area.isEmpty()) return;
  const uint32_t* src = surface->pixels();
  const int sStride = surface->stride();
  uint32_t* d = dst->pixels();
  const int dStride = dst->stride();
  for (CCoord y = area.top; y < area.bottom; y++) {
    const CCoord sy = y - destRect.top + srcOffset.v;
    if (sy < 0 || sy >= height) continue;
    for (CCoord x = area.left; x < area.right; x++) {
      const CCoord sx = x - destRect.left + srcOffset.h;
      if (sx < 0 || sx >= width) continue;
      d[y * dStride + x] = src[sy * sStride + sx];
    }
  }
  dst->pixelsChanged();
  pContext->touch(area);
}

void COffscreenContext::copyTo(CDrawContext* pContext, CRect& srcRect, CPoint destOffset) {
  CRect dest(destOffset.h, destOffset.v, destOffset.h + srcRect.width(),
             destOffset.v + srcRect.height());
  copyFrom(pContext, dest, CPoint(srcRect.left, srcRect.top));
}

bool COffscreenContext::writePng(const char* path) {
  return surface && path && surface->writePng(path);
}

}  // namespace VSTGUI
