/*
 * Converts between the value, a position number and a frame of the bitmap strip. mouse() asks the
 * subclass's positionAt() for the position and stores it as a fraction from 0 to 1; draw() gets
 * the position back through position() and picks the frame. The two conversions have to stay
 * inverse to each other, or the strip would show another position than the one picked.
 */
#include "host/gui/cswitch.h"

#include "host/gui/cbitmap.h"

namespace VSTGUI {

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                         CCoord heightOfOneImage, long iMaxPositions, CBitmap* background,
                         const CPoint& offset)
    : CControl(size, listener, tag, background),
      offset(offset),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      iMaxPositions(iMaxPositions) {}

CSwitchBase::~CSwitchBase() {}

long CSwitchBase::position() const {
  if (iMaxPositions <= 1) return 0;
  float v = value;
  if (!(v >= 0.f)) v = 0.f;
  if (v > 1.f) v = 1.f;
  // Adding 0.5 rounds to the nearest position: with 4 positions, position 2 is stored as about
  // 0.667, and 0.667 * 3 + 0.5 = 2.5 gives 2 again.
  return static_cast<long>(v * static_cast<float>(iMaxPositions - 1) + 0.5f);
}

void CSwitchBase::draw(CDrawContext* pContext) {
  if (pContext && pBackground) {
    // Frames are spread over the positions when the strip has more or fewer than one each.
    long frame = position();
    // With 7 frames and 4 positions, positions 0 to 3 show frames 0, 2, 4 and 6, so the last
    // position gets the last frame.
    if (subPixmaps > 0 && iMaxPositions > 1 && subPixmaps != iMaxPositions)
      frame = frame * (subPixmaps - 1) / (iMaxPositions - 1);
    CRect r(size);
    const CPoint source(offset.h, offset.v + frame * heightOfOneImage);
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, source);
  }
  setDirty(false);
}

void CSwitchBase::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!bMouseEnabled || !pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) return;
  beginEdit();
  // The press always counts as a choice; afterwards only changes do.
  trackDrag(pContext, where, buttons, [&](const CPoint& p, long) {
    const long pos = positionAt(p);
    value = iMaxPositions > 1 ? static_cast<float>(pos) / static_cast<float>(iMaxPositions - 1) : 0.f;
  }, true);
  endEdit();
}

namespace {
long clampPosition(long pos, long positions) {
  if (pos < 0) return 0;
  if (pos > positions - 1) return positions > 0 ? positions - 1 : 0;
  return pos;
}
}  // namespace

long CVerticalSwitch::positionAt(const CPoint& where) const {
  const CCoord h = size.height();
  if (h <= 0 || iMaxPositions <= 1) return 0;
  const CCoord y = where.v - size.top;
  // In a control 80 high with 4 positions, y = 50 gives 2, while y = 80 gives 4 and is clamped to
  // 3. A point above the control gives -1 and so position 0.
  return clampPosition(y >= 0 ? y * iMaxPositions / h : -1, iMaxPositions);
}

long CHorizontalSwitch::positionAt(const CPoint& where) const {
  const CCoord w = size.width();
  if (w <= 0 || iMaxPositions <= 1) return 0;
  const CCoord x = where.h - size.left;
  return clampPosition(x >= 0 ? x * iMaxPositions / w : -1, iMaxPositions);
}

}  // namespace VSTGUI
