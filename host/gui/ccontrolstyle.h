// Style bits of the standard controls, and two small drawing helpers that the controls share.
#pragma once

#include "host/gui/cdrawcontext.h"
#include "host/gui/cframe.h"
#include "host/gui/cplatform.h"

namespace VSTGUI {

// Style bits. Sliders read kHorizontal / kVertical and the direction bits (kLeft or kTop: the
// value grows from the start of the travel); displays read kShadowText, the 3D frame bits,
// kNoFrame, kNoTextStyle and kNoDrawStyle; meters read kHorizontal / kVertical.
enum CControlStyle {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kShadowText = 1 << 2,
  kLeft = 1 << 3,
  kRight = 1 << 4,
  kTop = 1 << 5,
  kBottom = 1 << 6,
  k3DIn = 1 << 7,
  k3DOut = 1 << 8,
  kPopupStyle = 1 << 9,
  kCheckStyle = 1 << 10,
  kNoTextStyle = 1 << 11,
  kNoDrawStyle = 1 << 12,
  kDoubleClickStyle = 1 << 13,
  kNoFrame = 1 << 14,
};

// Draws view at once. Into its frame's back buffer this goes through the frame, which clips to the
// view and puts the frame's background under a transparent view; any other context gets a plain
// draw.
inline void drawViewNow(CView* view, CDrawContext* pContext) {
  CFrame* frame = view->getFrame();
  if (frame && (!pContext || pContext == frame->getBackBuffer())) frame->drawView(view);
  else if (pContext) view->draw(pContext);
}

// Before a frame redraws an area that a view no longer covers (a closed list or picture): a frame
// without a background bitmap draws nothing there, so the area is cleared to black first.
inline void clearUncoveredArea(CFrame* frame, const CRect& area) {
  if (!frame || frame->getBackground() || !frame->getBackBuffer()) return;
  CDrawContext* back = frame->getBackBuffer();
  back->resetClipRect();
  back->setFillColor(kBlackCColor);
  back->fillRect(area);
}

// Copies the pixels that pContext shows at rect (context coordinates) into the top-left corner of
// offscreen, so that an offscreen drawing can show what lies under a transparent control.
inline void copyUnderlay(CDrawContext* pContext, const CRect& rect, COffscreenContext* offscreen) {
  if (!pContext || !offscreen || !offscreen->isValid()) return;
  PlatformSurface* src = pContext->getSurface();
  PlatformSurface* dst = offscreen->getSurface();
  if (!src || !dst) return;
  // In surface pixels: the offscreen has the frame's scale, as the context does.
  const CRect r = pContext->toSurface(rect);
  const uint32_t* s = src->pixels();
  uint32_t* d = dst->pixels();
  for (CCoord y = 0; y < dst->height(); y++) {
    const CCoord sy = r.top + y;
    if (sy < 0 || sy >= src->height()) continue;
    for (CCoord x = 0; x < dst->width(); x++) {
      const CCoord sx = r.left + x;
      if (sx < 0 || sx >= src->width()) continue;
      d[y * dst->stride() + x] = s[sy * src->stride() + sx];
    }
  }
  dst->pixelsChanged();
}

}  // namespace VSTGUI
