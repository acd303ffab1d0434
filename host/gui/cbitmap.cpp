/*
 * Stores a picture as packed 0x00RRGGBB rows and copies it onto a drawing context's surface. The
 * three draw methods differ only in the kind and alpha they hand to blit, which clips, scales and
 * writes the pixels, then reports the changed area to the context. The pixel vector holds exactly
 * width x height entries or is empty with both sizes 0, and the bounds checks rely on that.
 */
#include "host/gui/cbitmap.h"

#include <cstddef>

#include "host/gui/cdrawcontext.h"
#include "host/gui/cplatform.h"

namespace VSTGUI {

CBitmap::CBitmap() : transparentCColor(kTransparentCColor) {}

CBitmap::CBitmap(long resourceID) : transparentCColor(kTransparentCColor) {}

CBitmap::CBitmap(CFrame& frame, CCoord w, CCoord h) : transparentCColor(kTransparentCColor) {
  if (w > 0 && h > 0) {
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    width = w;
    height = h;
  }
}

CBitmap::~CBitmap() {}

bool CBitmap::setPicture(long w, long h, const uint32_t* rgbPixels) {
  // The old picture goes first, so a refused call leaves the bitmap at 0 x 0. The old pixels are
  // freed here, so rgbPixels must not point into them.
  clearPicture();
  if (w <= 0 || h <= 0 || !rgbPixels) return false;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  pixels.assign(rgbPixels, rgbPixels + n);
  // The keyed draw compares whole 32-bit values, so a stray fourth byte in the source would stop a
  // pixel from matching.
  for (uint32_t& p : pixels) p &= 0x00ffffffu;
  width = w;
  height = h;
  return true;
}

void CBitmap::clearPicture() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint32_t>().swap(pixels);
  width = height = 0;
}

CColor CBitmap::getPixel(CCoord x, CCoord y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return colorOf(0);
  return colorOf(pixels[static_cast<size_t>(y) * width + x]);
}

void CBitmap::draw(CDrawContext* pContext, CRect& rect, const CPoint& offset) {
  blit(pContext, rect, offset, kPlain, 255);
}

void CBitmap::drawTransparent(CDrawContext* pContext, CRect& rect, const CPoint& offset) {
  blit(pContext, rect, offset, kKeyed, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* pContext, CRect& rect, const CPoint& offset,
                             unsigned char alpha) {
  blit(pContext, rect, offset, kBlend, alpha);
}

void CBitmap::blit(CDrawContext* pContext, const CRect& rect, const CPoint& offset,
                   DrawKind kind, unsigned char alpha) {
  if (!pContext || pixels.empty()) return;
  PlatformSurface* dst = pContext->getSurface();
  if (!dst) return;
  // The destination in surface pixels, cut to the picture's part that starts at offset; at scale
  // 2 every picture pixel covers a block of 2 x 2.
  CRect cut(rect);
  if (cut.width() > width - offset.h) cut.setWidth(width - offset.h);
  if (cut.height() > height - offset.v) cut.setHeight(height - offset.v);
  const CRect dest = pContext->toSurface(cut);
  const int pixelScale = pContext->getScale();
  CRect area(dest);
  area.bound(pContext->surfaceClip());
  if (area.isEmpty()) return;
  const uint32_t key = pixelOf(transparentCColor);
  uint32_t* d = dst->pixels();
  const int stride = dst->stride();
  for (CCoord y = area.top; y < area.bottom; y++) {
    // Counted from dest.top, not area.top, so clipping hides rows without shifting the picture. At
    // scale 2 with dest.top 10 and offset.v 4, surface row 13 reads picture row (13 - 10) / 2 + 4
    // = 5.
    const CCoord sy = (y - dest.top) / pixelScale + offset.v;
    if (sy < 0 || sy >= height) continue;
    const uint32_t* srow = pixels.data() + static_cast<size_t>(sy) * width;
    uint32_t* drow = d + y * stride;
    for (CCoord x = area.left; x < area.right; x++) {
      const CCoord sx = (x - dest.left) / pixelScale + offset.h;
      if (sx < 0 || sx >= width) continue;
      const uint32_t s = srow[sx];
      if (kind == kKeyed && s == key) continue;
      if (kind == kBlend) {
        const uint32_t o = drow[x];
        uint32_t mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          // Each 8-bit channel is mixed alone, and the 127 rounds to nearest: a 200, b 100, alpha
          // 128 gives (25600 + 12700 + 127) / 255 = 150. Alpha 255 gives exactly a, alpha 0
          // exactly b.
          const uint32_t a = (s >> shift) & 0xff, b = (o >> shift) & 0xff;
          mixed |= ((a * alpha + b * (255u - alpha) + 127u) / 255u) << shift;
        }
        drow[x] = mixed;
      } else {
        drow[x] = s;
      }
    }
  }
  dst->pixelsChanged();
  pContext->touch(area);
}

}  // namespace VSTGUI
