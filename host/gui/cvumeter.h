// A level meter made of two pictures of the whole meter, lit and unlit, split into nbLed LEDs.
// Vertical (the default) lights from the bottom up, kHorizontal from the left. The value (0 to 1)
// is shown rounded to whole LEDs; a rise shows at once, a fall by at most decreaseValue per
// draw, and the meter stays dirty until what it shows has caught up with its value.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CVuMeter : public CControl {
 public:
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed,
           const long style = kVertical);
  ~CVuMeter() override;

  void draw(CDrawContext* pContext) override;
  bool isDirty() const override;

  virtual void setDecreaseStepValue(float val) { decreaseValue = val; }
  float getDecreaseStepValue() const { return decreaseValue; }
  long getNbLed() const { return nbLed; }
  long getStyle() const { return style; }
  // The level drawn last, and the number of LEDs it lit.
  float getShownValue() const { return shownValue; }
  long litLeds() const;

 protected:
  CBitmap* onBitmap;
  CBitmap* offBitmap;
  long nbLed;
  long style;
  float decreaseValue = 0.1f;
  float shownValue = 0.f;
};

}  // namespace VSTGUI
