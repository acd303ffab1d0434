// A push button: its value is 1 while the left button is held after a press on it, and returns to
// 0 when the button is released; the listener hears both. Its bitmap holds two frames stacked
// vertically (released above pressed), each heightOfOneImage high.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset);
  ~CKickButton() override;

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;

  CCoord getHeightOfOneImage() const { return heightOfOneImage; }

 protected:
  CPoint offset;
  CCoord heightOfOneImage;
};

}  // namespace VSTGUI
