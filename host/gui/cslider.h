// A slider: a handle bitmap that moves along a travel over a background bitmap. Horizontal with
// kHorizontal, vertical otherwise; with kLeft or kTop the value grows from the start of the travel
// (left or top), otherwise from its end. A click puts the handle's centre under the mouse and a
// drag moves it; with Shift held the value moves zoomFactor times more slowly; Control-click
// restores the default value. The slider draws into an offscreen of its own size, made when it is
// attached to a frame.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CSlider : public CControl {
 public:
  // iMinPos and iMaxPos are the handle's first and last positions along the travel, in frame
  // coordinates (left edges for a horizontal slider, top edges for a vertical one). offset is where
  // the control's top-left corner lies in the background bitmap.
  CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
          CBitmap* handle, CBitmap* background, const CPoint& offset,
          const long style = kLeft | kHorizontal);
  ~CSlider() override;

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;
  bool onWheel(CDrawContext* pContext, const CPoint& where, float distance) override;
  bool attached(CView* parent) override;
  bool removed(CView* parent) override;

  // Where the handle's travel starts, relative to the control; the travel's limits follow.
  virtual void setOffsetHandle(const CPoint& val);
  const CPoint& getOffsetHandle() const { return offsetHandle; }
  virtual void setOffset(const CPoint& val) { offset = val; setDirty(); }
  const CPoint& getOffset() const { return offset; }
  virtual void setHandle(CBitmap* handle);
  CBitmap* getHandle() const { return pHandle; }
  virtual void setDrawTransparentHandle(bool val) { bDrawTransparentEnabled = val; setDirty(); }
  bool getDrawTransparentHandle() const { return bDrawTransparentEnabled; }
  // With free click (the default) a click anywhere moves the handle; without it only a press on
  // the handle starts a drag, which then keeps the distance to the handle.
  virtual void setFreeClick(bool val) { bFreeClick = val; }
  bool getFreeClick() const { return bFreeClick; }
  // How many times more slowly the value moves while Shift is held (0 or less counts as 1).
  virtual void setZoomFactor(float val) { zoomFactor = val; }
  float getZoomFactor() const { return zoomFactor; }
  long getStyle() const { return style; }

  // The geometry that drawing uses, relative to the control: the handle's travel in pixels, its
  // limits along the travel and the handle's size (1 x 1 without a handle bitmap).
  CCoord getRange() const { return rangeHandle; }
  CCoord getMinPos() const { return minTmp; }
  CCoord getMaxPos() const { return maxTmp; }
  CCoord getHandleWidth() const { return widthOfHandle; }
  CCoord getHandleHeight() const { return heightOfHandle; }
  // The handle's rectangle for the present value, relative to the control.
  CRect handleRect() const;
  COffscreenContext* getOffscreen() const { return pOScreen; }

 protected:
  bool horizontal() const { return (style & kHorizontal) != 0; }
  // The value with 0 at the start of the travel.
  float travelValue() const { return (style & (kLeft | kTop)) ? value : 1.f - value; }
  // Makes the offscreen when there is none (or its size no longer fits); false when it cannot.
  bool prepareOffscreen();
  // The offscreen's starting picture: what lies under a transparent slider, black otherwise.
  void clearOffscreen(CDrawContext* pContext);
  void copyOffscreen(CDrawContext* pContext);

  CPoint offset;
  CPoint offsetHandle;
  CBitmap* pHandle = nullptr;
  COffscreenContext* pOScreen = nullptr;
  long style;
  CCoord widthControl;
  CCoord heightControl;
  CCoord widthOfHandle = 1;
  CCoord heightOfHandle = 1;
  CCoord minPos = 0;  // the first handle position relative to the control
  CCoord rangeHandle = 0;
  CCoord minTmp = 0;
  CCoord maxTmp = 0;
  float zoomFactor = 10.f;
  bool bDrawTransparentEnabled = true;
  bool bFreeClick = true;
};

}  // namespace VSTGUI
