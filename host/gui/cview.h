// Views and controls. A view has a rectangle in frame coordinates, draws itself into a draw
// context and may take the mouse; a control adds a value with its range, an id (tag) and a
// listener that hears of the user's changes.
#pragma once

#include "host/gui/cdrawcontext.h"
#include "host/gui/cgeometry.h"
#include "host/gui/creferencecounter.h"

// The key record of the plug-in interface; the toolkit only passes it on.
struct VstKeyCode;

namespace VSTGUI {

class CBitmap;
class CFrame;
class CControl;
class VSTGUIEditorInterface;

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);
  ~CView() override;  // drops the background bitmap

  // Drawing. draw paints the whole view; the default draws the background bitmap, if any.
  virtual void draw(CDrawContext* pContext);
  virtual void drawRect(CDrawContext* pContext, const CRect& updateRect) { draw(pContext); }
  // Draws the view at once into its frame's back buffer.
  virtual void redraw();

  // Mouse and keys. where is in frame coordinates; buttons -1 means "read them from the
  // context". A view that tracks the mouse loops while the context reports the button held,
  // calling doIdleStuff() on every pass.
  virtual void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) {}
  virtual bool onWheel(CDrawContext* pContext, const CPoint& where, float distance) {
    return false;
  }
  virtual long onKeyDown(VstKeyCode& keyCode) { return -1; }
  virtual long onKeyUp(VstKeyCode& keyCode) { return -1; }
  // True when a press at where belongs to this view (the default: inside its mouseable area).
  virtual bool hitTest(const CPoint& where, const long buttons = -1);
  virtual void setMouseEnabled(bool enable = true) { bMouseEnabled = enable; }
  virtual bool getMouseEnabled() const { return bMouseEnabled; }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
  virtual CRect& getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
  }

  // Dirty marking: a dirty view is drawn at the frame's next idle.
  virtual bool isDirty() const { return bDirty; }
  virtual void setDirty(const bool val = true) { bDirty = val; }
  void invalid() { setDirty(true); }

  // Frame membership. attached is called when the view is added to a frame (parent is the frame),
  // removed when it leaves it or the frame is deleted, before the view itself is deleted.
  virtual bool attached(CView* parent);
  virtual bool removed(CView* parent);
  bool isAttached() const { return bIsAttached; }
  virtual CFrame* getFrame() const { return pParentFrame; }
  CView* getParentView() const { return pParentView; }
  // The editor of the frame, or null.
  virtual VSTGUIEditorInterface* getEditor() const;

  // Runs the toolkit's idle work from inside a mouse loop: the mouse state advances, the host
  // gets its idle call and the window stays drawn.
  void doIdleStuff();

  // The mouse loop of every view that follows a press until the release. The press at where,
  // with buttons, is the first step, so that a click whose release came before it was handled (a
  // quick click in a window) still counts; then each pass reads the buttons and the position.
  // Every step calls step(point, buttons), then the toolkit's idle work. The loop ends when the
  // left button is up; with releaseIsAStep the pass that sees the release is a step too.
  template <class Step>
  void trackMouse(CDrawContext* pContext, const CPoint& where, long buttons, Step&& step,
                  bool releaseIsAStep = false) {
    CPoint p = where;
    for (bool first = true;; first = false) {
      if (!first) {
        buttons = pContext->getMouseButtons();
        if (!(buttons & kLButton) && !releaseIsAStep) break;
        pContext->getMouseLocation(p);
      }
      step(p, buttons);
      doIdleStuff();
      if (!(buttons & kLButton)) break;
    }
  }

  // Size and place.
  virtual void setViewSize(CRect& rect, bool invalid = true);
  virtual CRect& getViewSize(CRect& rect) const {
    rect = size;
    return rect;
  }
  CCoord getWidth() const { return size.width(); }
  CCoord getHeight() const { return size.height(); }

  // Background bitmap (remembered) and transparency: a transparent view is drawn over the
  // frame's background.
  virtual void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return pBackground; }
  virtual void setTransparency(bool val) { bTransparencyEnabled = val; }
  bool getTransparency() const { return bTransparencyEnabled; }

  virtual void takeFocus() {}
  virtual void looseFocus() {}

  // Public so that editors can read a view's place directly, as they do with this toolkit.
  CRect size;
  CRect mouseableArea;

 protected:
  CFrame* pParentFrame = nullptr;
  CView* pParentView = nullptr;
  bool bDirty = false;
  bool bMouseEnabled = true;
  bool bTransparencyEnabled = false;
  bool bIsAttached = false;
  CBitmap* pBackground = nullptr;

 private:
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;
};

// Hears of a user's change of a control.
class CControlListener {
 public:
  virtual ~CControlListener() {}
  virtual void valueChanged(CDrawContext* pContext, CControl* pControl) = 0;
};

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
           CBitmap* pBackground = nullptr);
  ~CControl() override;

  void draw(CDrawContext* pContext) override {}

  // Dirty marking also follows the value: a control whose value changed since it was last drawn
  // (setDirty(false)) is dirty.
  bool isDirty() const override;
  void setDirty(const bool val = true) override;

  // Value and range. Setting the value notifies nobody.
  virtual void setValue(float val) { value = val; }
  virtual float getValue() const { return value; }
  virtual void setMin(float val) { vmin = val; }
  virtual float getMin() const { return vmin; }
  virtual void setMax(float val) { vmax = val; }
  virtual float getMax() const { return vmax; }
  virtual void setOldValue(float val) { oldValue = val; }
  virtual float getOldValue() const { return oldValue; }
  virtual void setDefaultValue(float val) { defaultValue = val; }
  virtual float getDefaultValue() const { return defaultValue; }
  // Clamps the value into min .. max.
  virtual void bounceValue();

  // The id under which the editor knows the control.
  virtual void setTag(long val) { tag = val; }
  long getTag() const { return tag; }

  virtual void setListener(CControlListener* l) { listener = l; }
  CControlListener* getListener() const { return listener; }

  // The start and end of a user's change: the control is the frame's edit view from beginEdit to
  // endEdit, and the effect hears beginEdit / endEdit of the tag.
  virtual void beginEdit();
  virtual void endEdit();

  // A Control-click resets the value to the default: it returns true after setting the default
  // and telling the listener.
  virtual bool checkDefaultValue(CDrawContext* pContext, long button);

  // The offset into the background bitmap from which the control draws it.
  virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
  const CPoint& getBackOffset() const { return backOffset; }
  // The offset becomes the control's own top-left corner (to show the part of a shared
  // background bitmap that the control covers).
  virtual void copyBackOffset() { backOffset(size.left, size.top); }

  virtual void setWheelInc(float val) { wheelInc = val; }
  virtual float getWheelInc() const { return wheelInc; }

 protected:
  // The start of a press on a control that a drag changes: buttons -1 are read from the context,
  // and a Control-click resets the value to the default and draws the control. True when a
  // left-button drag is to follow.
  bool startsDrag(CDrawContext* pContext, long& buttons);
  // The mouse loop of a control that the mouse changes (trackMouse): on every step move(point,
  // buttons) sets the value, which is then kept in range; when it differs from the value last
  // reported (or on the press itself, with pressReports), the listener hears of it and the
  // control is drawn at once.
  template <class Move>
  void trackDrag(CDrawContext* pContext, const CPoint& where, long buttons, Move&& move,
                 bool pressReports = false) {
    float shown = value;
    bool report = pressReports;
    trackMouse(pContext, where, buttons, [&](const CPoint& p, long held) {
      move(p, held);
      reportTrackedValue(pContext, shown, report);
      report = false;
    });
  }
  // One step of trackDrag after the value moved: the value is kept in range; when it differs from
  // shown, or always with force, shown takes it, the listener hears of it and the control is drawn.
  void reportTrackedValue(CDrawContext* pContext, float& shown, bool force = false);
  // A wheel turn of distance steps of wheelInc: the value moves and is kept in range, and the
  // listener hears of it when that changed it. Returns false for a control the mouse may not use.
  bool stepValueByWheel(CDrawContext* pContext, float distance);
  // The end of a click that changed the value: the listener hears of it, then the edit ends and
  // the control is drawn. What the listener does may close the frame and drop the control with
  // it, so the control keeps itself alive meanwhile and touches the frame afterwards only while
  // it is still in it. The control may be gone when this returns: the caller uses it no more.
  void reportClickAndEndEdit(CDrawContext* pContext);

  CControlListener* listener;
  long tag;
  float value = 0.f;
  float oldValue = 1.f;
  float defaultValue = 0.5f;
  float vmin = 0.f;
  float vmax = 1.f;
  float wheelInc = 0.1f;
  CPoint backOffset;
};

}  // namespace VSTGUI
