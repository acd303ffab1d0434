// Knobs. CKnob draws a background bitmap and a handle that moves along an arc of 270 degrees
// (value 0 at the lower left, 1 at the lower right): the handle bitmap centred on the arc, or a
// line from the centre without one. CAnimKnob shows one frame of a vertical strip of frames
// instead. A drag changes the value: in linear mode (the editor's knob mode kLinearMode, or Alt
// held in circular mode) moving up raises it, 200 pixels for the whole range, zoomFactor times
// more slowly with Shift; in circular mode the value follows the mouse's angle around the centre.
// Control-click restores the default value.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
        CBitmap* handle, const CPoint& offset);
  ~CKnob() override;

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;
  bool onWheel(CDrawContext* pContext, const CPoint& where, float distance) override;

  virtual void setHandleBitmap(CBitmap* handle);
  CBitmap* getHandleBitmap() const { return pHandle; }
  virtual void setColorHandle(const CColor color) { colorHandle = color; setDirty(); }
  CColor getColorHandle() const { return colorHandle; }
  virtual void setColorShadowHandle(const CColor color) { colorShadowHandle = color; setDirty(); }
  CColor getColorShadowHandle() const { return colorShadowHandle; }
  // The handle's distance from the rim.
  virtual void setInsetValue(long val) { inset = val; setDirty(); }
  long getInsetValue() const { return inset; }
  virtual void setDrawTransparentHandle(bool val) { bDrawTransparentEnabled = val; setDirty(); }
  // How many times more slowly a linear drag moves the value while Shift is held.
  virtual void setZoomFactor(float val) { zoomFactor = val; }
  float getZoomFactor() const { return zoomFactor; }
  const CPoint& getOffset() const { return offset; }

  // The point on the arc for the present value, relative to the control's top-left corner.
  void valueToPoint(CPoint& point) const;
  // The value for a point relative to the control (circular mode).
  float valueFromPoint(const CPoint& point) const;

  // The pixels a linear drag takes for the whole range.
  static constexpr float kLinearRange = 200.f;

 protected:
  virtual void drawHandle(CDrawContext* pContext);
  float normalised() const;

  CPoint offset;
  CBitmap* pHandle = nullptr;
  CColor colorHandle;
  CColor colorShadowHandle;
  long inset = 3;
  float zoomFactor = 1.5f;
  float startAngle;  // radians, value 0
  float rangeAngle;  // radians, negative: clockwise
  bool bDrawTransparentEnabled = true;
};

class CAnimKnob : public CKnob {
 public:
  // background is the strip: subPixmaps frames of heightOfOneImage stacked vertically.
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset);
  ~CAnimKnob() override;

  void draw(CDrawContext* pContext) override;

  long getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }
  // With inverse, value 0 shows the last frame.
  void setInverseBitmap(bool val) { bInverseBitmap = val; setDirty(); }
  // The frame shown for the present value: the nearest of the strip.
  long frameIndex() const;

 protected:
  long subPixmaps;
  CCoord heightOfOneImage;
  bool bInverseBitmap = false;
};

}  // namespace VSTGUI
