/*
 * Builds the track in the slider's offscreen, lays the handle over the seam, then copies the
 * finished picture out in one step. Drawing starts only once prepareOffscreen succeeds; otherwise
 * just the dirty mark is cleared.
 */
#include "controls/cfillslider.h"

#include "host/gui/cbitmap.h"

using namespace VSTGUI;

CFillSlider::CFillSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                         long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                         long style, bool centred)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style),
      centred(centred) {}

void CFillSlider::drawPiece(const CRect& dest, const CPoint& source) {
  if (dest.isEmpty()) return;
  CRect r(dest);
  pBackground->drawTransparentIf(bTransparencyEnabled, pOScreen, r, source);
}

void CFillSlider::draw(CDrawContext* pContext) {
  if (!pContext || !prepareOffscreen()) {
    setDirty(false);
    return;
  }
  clearOffscreen(pContext);
  const CCoord W = widthControl, H = heightControl;
  const CRect handle = handleRect();

  if (horizontal()) {
    const CCoord m = handle.left + widthOfHandle / 2;
    if (pBackground && !centred) {
      drawPiece(CRect(0, 0, m, H), CPoint(0, 0));
      // Source and target share x: with W = 200, m = 50 and no offset, columns 50 to 200 come from
      // row H down.
      drawPiece(CRect(m, 0, W, H), CPoint(offset.h + m, offset.v + H));
    } else if (pBackground) {
      const CCoord c = W / 2;
      // Ordering the two lets one set of pieces serve both sides: with W = 200, m = 50 gives 50 to
      // 100, m = 150 gives 100 to 150.
      const CCoord lo = m < c ? m : c, hi = m < c ? c : m;
      drawPiece(CRect(0, 0, lo, H), CPoint(0, offset.v + H));
      drawPiece(CRect(lo, 0, hi, H), CPoint(lo, 0));
      drawPiece(CRect(hi, 0, W, H), CPoint(offset.h + hi, offset.v + H));
    }
  } else {
    const CCoord m = handle.top + heightOfHandle / 2;
    if (pBackground) {
      drawPiece(CRect(0, 0, W, m), CPoint(0, 0));
      drawPiece(CRect(0, m, W, H), CPoint(offset.h + W, offset.v + m));
    }
  }

  if (pHandle) {
    CRect r(handle);
    pHandle->drawTransparentIf(bDrawTransparentEnabled, pOScreen, r);
  }
  copyOffscreen(pContext);
  setDirty(false);
}
