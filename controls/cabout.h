// The about box: the toolkit's splash screen under a class of its own. Closed it draws nothing;
// open it shows its picture in the display rectangle. A click on its area opens it as the frame's
// modal view, a click on the picture closes it.
#pragma once

#include "host/gui/csplashscreen.h"

class CAbout : public VSTGUI::CSplashScreen {
 public:
  CAbout(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
         VSTGUI::CBitmap* background, const VSTGUI::CRect& toDisplay,
         const VSTGUI::CPoint& offset);
  ~CAbout() override;

  void draw(VSTGUI::CDrawContext* pContext) override;
};
