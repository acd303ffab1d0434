// A button that toggles between off (value 0) and on (value 1) at each click. Its bitmap holds two
// frames stacked vertically, off above on, each as high as the control.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               long style = 0);
  ~COnOffButton() override;

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;

 protected:
  long style;
};

}  // namespace VSTGUI
