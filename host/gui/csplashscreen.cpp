#include "host/gui/csplashscreen.h"

#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"

namespace VSTGUI {

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag,
                             CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), keepSize(size), offset(offset) {}

CSplashScreen::~CSplashScreen() {}

void CSplashScreen::draw(CDrawContext* pContext) {
  if (value != 0.f && pBackground && pContext) {
    CRect r(toDisplay);
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, offset);
  }
  setDirty(false);
}

void CSplashScreen::open() {
  // An empty display rectangle (a picture that did not load) could never be clicked shut, and
  // a modal view takes every click: such a splash screen stays closed.
  if (value != 0.f || toDisplay.isEmpty()) return;
  CFrame* frame = getFrame();
  if (frame && frame->setModalView(this) != 0) return;  // another modal view is up
  value = 1.f;
  keepSize = size;
  size = toDisplay;
  mouseableArea = toDisplay;
  setDirty();
}

void CSplashScreen::close() {
  if (value == 0.f) return;
  value = 0.f;
  size = keepSize;
  mouseableArea = keepSize;
  setDirty();
  if (CFrame* frame = getFrame()) {
    if (frame->getModalView() == this) frame->setModalView(nullptr);
    clearUncoveredArea(frame, toDisplay);
    frame->draw();
  }
}

void CSplashScreen::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!bMouseEnabled || !pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) return;
  const bool wasOpen = value != 0.f;
  if (wasOpen) close();
  else open();
  if ((value != 0.f) == wasOpen) return;  // it could not open
  if (value != 0.f) drawViewNow(this, pContext);
  if (listener) listener->valueChanged(pContext, this);
}

bool CSplashScreen::removed(CView* parent) {
  // Leaving the frame closed, in its own rectangle.
  if (value != 0.f) {
    value = 0.f;
    size = keepSize;
    mouseableArea = keepSize;
  }
  return CControl::removed(parent);
}

}  // namespace VSTGUI
