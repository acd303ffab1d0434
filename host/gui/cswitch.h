// Multi-position switches. Both show one frame of a vertical strip of frames (heightOfOneImage
// each) for the value, which runs in iMaxPositions even steps from 0 to 1. A press, and a drag while
// the button is held, picks the position under the mouse: by its height in the control for
// CVerticalSwitch, by its horizontal place for CHorizontalSwitch.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CSwitchBase : public CControl {
 public:
  CSwitchBase(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
              CCoord heightOfOneImage, long iMaxPositions, CBitmap* background,
              const CPoint& offset);
  ~CSwitchBase() override;

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;

  long getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }
  long getMaxPositions() const { return iMaxPositions; }
  // The position (0 .. positions - 1) of the present value.
  long position() const;

 protected:
  // The position under a point of the frame.
  virtual long positionAt(const CPoint& where) const = 0;

  CPoint offset;
  long subPixmaps;
  CCoord heightOfOneImage;
  long iMaxPositions;
};

class CVerticalSwitch : public CSwitchBase {
 public:
  using CSwitchBase::CSwitchBase;

 protected:
  long positionAt(const CPoint& where) const override;
};

class CHorizontalSwitch : public CSwitchBase {
 public:
  using CSwitchBase::CSwitchBase;

 protected:
  long positionAt(const CPoint& where) const override;
};

}  // namespace VSTGUI
