// A bitmap: a picture of 32-bit pixels with a transparent key colour, reference counted.
#pragma once

#include <cstdint>
#include <vector>

#include "host/gui/cgeometry.h"
#include "host/gui/creferencecounter.h"

namespace VSTGUI {

class CDrawContext;
class CFrame;

class CBitmap : public CReferenceCounter {
 public:
  // A bitmap without a picture (0 x 0) that a loader fills later.
  CBitmap();
  // A bitmap from a built-in resource. This platform has none: the bitmap has no picture.
  explicit CBitmap(long resourceID);
  // A black picture of width x height (no picture when either is below 1).
  CBitmap(CFrame& frame, CCoord width, CCoord height);
  ~CBitmap() override;

  // Copies the part of the picture that starts at offset into the context at rect (rect's size,
  // cut at the picture's edges). Nothing is drawn without a picture.
  virtual void draw(CDrawContext* pContext, CRect& rect, const CPoint& offset = CPoint(0, 0));
  // As draw, but pixels of the bitmap's transparent colour are left out.
  virtual void drawTransparent(CDrawContext* pContext, CRect& rect,
                               const CPoint& offset = CPoint(0, 0));
  // drawTransparent when transparent is set, else draw: what a view does with its transparency
  // flag.
  void drawTransparentIf(bool transparent, CDrawContext* pContext, CRect& rect,
                         const CPoint& offset = CPoint(0, 0)) {
    if (transparent) drawTransparent(pContext, rect, offset);
    else draw(pContext, rect, offset);
  }
  // As draw, mixing alpha / 255 of the bitmap with the context's pixels.
  virtual void drawAlphaBlend(CDrawContext* pContext, CRect& rect,
                              const CPoint& offset = CPoint(0, 0), unsigned char alpha = 128);

  CCoord getWidth() const { return width; }
  CCoord getHeight() const { return height; }
  bool isLoaded() const { return !pixels.empty(); }

  void setTransparentColor(const CColor color) { transparentCColor = color; }
  CColor getTransparentColor() const { return transparentCColor; }

  // Gives the bitmap a picture: width x height pixels 0x00RRGGBB, rows from the top. False (and
  // no picture, 0 x 0) when a size is below 1 or the data is missing.
  bool setPicture(long width, long height, const uint32_t* rgbPixels);
  // Drops the picture: 0 x 0.
  void clearPicture();
  // The pixel at (x, y) as a colour (fourth byte 0); black outside the picture.
  CColor getPixel(CCoord x, CCoord y) const;

 protected:
  enum DrawKind { kPlain, kKeyed, kBlend };
  void blit(CDrawContext* pContext, const CRect& rect, const CPoint& offset, DrawKind kind,
            unsigned char alpha);

  CCoord width = 0;
  CCoord height = 0;
  std::vector<uint32_t> pixels;
  CColor transparentCColor;
};

}  // namespace VSTGUI
