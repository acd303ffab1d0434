/*
 * Drawing and clicking split the value at the same 0.5, so the frame shown and the next toggle
 * agree even for values in between.
 */
#include "host/gui/conoffbutton.h"

#include "host/gui/cbitmap.h"

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style) {}

COnOffButton::~COnOffButton() {}

void COnOffButton::draw(CDrawContext* pContext) {
  if (pBackground && pContext) {
    CRect r(size);
    // With a height of 20, value 0.5 reads from row 20, the lower frame.
    const CPoint source(0, value >= 0.5f ? size.height() : 0);
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, source);
  }
  setDirty(false);
}

void COnOffButton::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!bMouseEnabled || !pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) return;
  // Snaps to an end: 0.7 becomes 0, not 0.3.
  value = value >= 0.5f ? 0.f : 1.f;
  beginEdit();
  reportClickAndEndEdit(pContext);
}

}  // namespace VSTGUI
