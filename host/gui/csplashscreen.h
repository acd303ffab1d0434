// A splash screen: a click area that, when clicked, opens a picture (its background bitmap) in a
// display rectangle as the frame's modal view; a click on the open picture closes it again, the
// control takes back its own rectangle and the frame redraws. The value is 1 while open, 0 closed;
// the listener hears both.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CSplashScreen : public CControl {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CRect& toDisplay, const CPoint& offset);
  ~CSplashScreen() override;

  // Closed: nothing. Open: the picture in the display rectangle from the source offset.
  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;
  bool removed(CView* parent) override;

  bool isOpen() const { return value != 0.f; }
  const CRect& getDisplayRect() const { return toDisplay; }
  const CPoint& getOffset() const { return offset; }
  // Opens or closes as a click does, without telling the listener. With an empty display
  // rectangle it does not open.
  void open();
  void close();

 protected:
  CRect toDisplay;
  CRect keepSize;
  CPoint offset;
};

}  // namespace VSTGUI
