#include "host/gui/ckickbutton.h"

#include "host/gui/cbitmap.h"

namespace VSTGUI {

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag,
                         CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), heightOfOneImage(heightOfOneImage) {}

CKickButton::~CKickButton() {}

void CKickButton::draw(CDrawContext* pContext) {
  if (pBackground && pContext) {
    CRect r(size);
    CPoint source(offset);
    if (value >= 0.5f) source.v += heightOfOneImage;
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, source);
  }
  setDirty(false);
}

void CKickButton::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!bMouseEnabled || !pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) return;

  // Pressed: 1 at once, whatever the mouse does until the release.
  beginEdit();
  trackDrag(pContext, where, buttons, [&](const CPoint&, long) { value = 1.f; }, true);
  // Released: 0, which is when a listener acts (it may even close the frame).
  value = 0.f;
  reportClickAndEndEdit(pContext);
}

}  // namespace VSTGUI
