/*
 * Passes drawing on to the splash screen, except while the control's value is 0.
 */
#include "controls/cabout.h"

using namespace VSTGUI;

CAbout::CAbout(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               const CRect& toDisplay, const CPoint& offset)
    : CSplashScreen(size, listener, tag, background, toDisplay, offset) {}

CAbout::~CAbout() {}

void CAbout::draw(CDrawContext* pContext) {
  if (value == 0.f) {
    // Nothing else on this path clears the dirty mark.
    setDirty(false);
    return;
  }
  CSplashScreen::draw(pContext);
}
