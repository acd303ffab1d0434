/*
 * Maps the slider's value to a handle rectangle for drawing and a mouse point back to a value for
 * dragging, both from the same offsetHandle and rangeHandle, so that the handle stays under the
 * mouse. Drawing puts underlay, background and handle together in pOScreen and copies the finished
 * picture to the context in one go. attached() makes that buffer, draw() makes it again after a
 * change of size and removed() drops it. minTmp and maxTmp depend on the handle's size as well as
 * on the travel, so a new handle bitmap has to refresh them too.
 */
#include "host/gui/cslider.h"

#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"

namespace VSTGUI {

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                 long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 const long style)
    : CControl(size, listener, tag, background), offset(offset), style(style) {
  widthControl = size.width();
  heightControl = size.height();
  setHandle(handle);
  // setHandle() above ran with a range of 0, so its limits are provisional and the
  // setOffsetHandle() call below sets the final ones. With size.left 10, iMinPos 15, iMaxPos 95
  // and a handle 20 wide, the range is 80, minPos and minTmp are 5 and maxTmp is 105.
  rangeHandle = static_cast<CCoord>(iMaxPos) - iMinPos;
  if (horizontal()) {
    minPos = iMinPos - size.left;
    setOffsetHandle(CPoint(minPos, 0));
  } else {
    minPos = iMinPos - size.top;
    setOffsetHandle(CPoint(0, minPos));
  }
  setDirty();
}

CSlider::~CSlider() {
  delete pOScreen;
  if (pHandle) pHandle->forget();
}

void CSlider::setHandle(CBitmap* handle) {
  // The new bitmap is remembered before the old one is dropped, so that passing the present handle
  // again cannot delete it in between.
  if (handle) handle->remember();
  if (pHandle) pHandle->forget();
  pHandle = handle;
  widthOfHandle = (pHandle && pHandle->getWidth() > 0) ? pHandle->getWidth() : 1;
  heightOfHandle = (pHandle && pHandle->getHeight() > 0) ? pHandle->getHeight() : 1;
  setOffsetHandle(offsetHandle);
  setDirty();
}

void CSlider::setOffsetHandle(const CPoint& val) {
  offsetHandle = val;
  if (horizontal()) {
    minTmp = offsetHandle.h;
    maxTmp = minTmp + rangeHandle + widthOfHandle;
  } else {
    minTmp = offsetHandle.v;
    maxTmp = minTmp + rangeHandle + heightOfHandle;
  }
}

CRect CSlider::handleRect() const {
  // A value outside 0 .. 1 (or not a number) set from outside puts the handle at an end.
  float v = travelValue();
  if (!(v >= 0.f)) v = 0.f;
  if (v > 1.f) v = 1.f;
  // With the numbers of the constructor's example, a value of 0.5 gives p = 40 and a handle from
  // 45 to 65.
  const CCoord p = static_cast<CCoord>(static_cast<float>(rangeHandle) * v);
  CRect r;
  if (horizontal()) {
    r.left = offsetHandle.h + p;
    if (r.left < minTmp) r.left = minTmp;
    r.right = r.left + widthOfHandle;
    if (r.right > maxTmp) r.right = maxTmp;
    r.top = offsetHandle.v;
    r.bottom = r.top + heightOfHandle;
  } else {
    r.left = offsetHandle.h;
    r.right = r.left + widthOfHandle;
    r.top = offsetHandle.v + p;
    if (r.top < minTmp) r.top = minTmp;
    r.bottom = r.top + heightOfHandle;
    if (r.bottom > maxTmp) r.bottom = maxTmp;
  }
  return r;
}

// ---- offscreen

bool CSlider::attached(CView* parent) {
  CControl::attached(parent);
  prepareOffscreen();
  return true;
}

bool CSlider::removed(CView* parent) {
  delete pOScreen;
  // The pointer is cleared because the destructor deletes it again and prepareOffscreen() tests
  // it.
  pOScreen = nullptr;
  return CControl::removed(parent);
}

bool CSlider::prepareOffscreen() {
  // The size is read afresh on each call, since setViewSize() changes it without touching the
  // buffer.
  widthControl = size.width();
  heightControl = size.height();
  if (pOScreen && pOScreen->getWidth() == widthControl && pOScreen->getHeight() == heightControl)
    return true;
  delete pOScreen;
  pOScreen = nullptr;
  if (widthControl < 1 || heightControl < 1) return false;
  pOScreen = new COffscreenContext(getFrame(), widthControl, heightControl, kBlackCColor);
  if (!pOScreen->isValid()) {
    delete pOScreen;
    pOScreen = nullptr;
  }
  return pOScreen != nullptr;
}

void CSlider::clearOffscreen(CDrawContext* pContext) {
  if (bTransparencyEnabled) {
    copyUnderlay(pContext, size, pOScreen);
  } else {
    pOScreen->setFillColor(kBlackCColor);
    pOScreen->fillRect(CRect(0, 0, widthControl, heightControl));
  }
}

void CSlider::copyOffscreen(CDrawContext* pContext) {
  pOScreen->copyFrom(pContext, size, CPoint(0, 0));
}

// ---- drawing

void CSlider::draw(CDrawContext* pContext) {
  if (!pContext || !prepareOffscreen()) {
    // The mark is cleared even though nothing was drawn; otherwise the view would stay dirty and
    // be tried again at every idle.
    setDirty(false);
    return;
  }
  clearOffscreen(pContext);
  if (pBackground) {
    CRect r(0, 0, widthControl, heightControl);
    pBackground->drawTransparentIf(bTransparencyEnabled, pOScreen, r, offset);
  }
  if (pHandle) {
    CRect r = handleRect();
    pHandle->drawTransparentIf(bDrawTransparentEnabled, pOScreen, r);
  }
  copyOffscreen(pContext);
  setDirty(false);
}

// ---- mouse

void CSlider::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!startsDrag(pContext, buttons)) return;

  const bool horiz = horizontal();
  const CCoord start = horiz ? size.left + offsetHandle.h : size.top + offsetHandle.v;
  const CCoord handleSize = horiz ? widthOfHandle : heightOfHandle;
  // grab: where inside the handle the mouse holds it.
  CCoord grab = handleSize / 2;
  if (!bFreeClick) {
    CRect h = handleRect();
    h.offset(size.left, size.top);
    if (!h.pointInside(where)) return;
    // Holding the handle at the pressed point makes the first step put it where it already is,
    // instead of centring it under the mouse.
    grab = horiz ? where.h - h.left : where.v - h.top;
  }
  const bool forward = (style & (kLeft | kTop)) != 0;
  // A travel of 0 would make valueAt() divide by zero.
  const float range = rangeHandle > 0 ? static_cast<float>(rangeHandle) : 1.f;
  auto valueAt = [&](const CPoint& p) {
    // With start 15, grab 10 and range 80, a mouse at 65 gives pos 40 and a value of 0.5. Points
    // beyond the travel give values outside 0 .. 1, which trackDrag() brings back into range.
    const CCoord pos = (horiz ? p.h : p.v) - start - grab;
    const float v = static_cast<float>(pos) / range;
    return forward ? v : 1.f - v;
  };

  // The returns for a refused press all come before this call, so each beginEdit() here is matched
  // by the endEdit() below.
  beginEdit();
  // While Shift is held the value follows the mouse's movement since Shift was pressed, slowed by
  // the zoom factor; without Shift it follows the mouse's position.
  bool fine = false;
  float anchorValue = value;
  CPoint anchor = where;
  trackDrag(pContext, where, buttons, [&](const CPoint& p, long held) {
    const bool shift = (held & kShift) != 0;
    // Each new press of Shift takes a fresh anchor, so the value goes on from where it stands
    // instead of jumping.
    if (shift && !fine) {
      anchorValue = value;
      anchor = p;
    }
    fine = shift;
    if (fine) {
      const float zoom = zoomFactor > 0.f ? zoomFactor : 1.f;  // 0 or less: no slowing
      // With a range of 80 and a zoom factor of 10, moving 8 pixels from the anchor changes the
      // value by 0.1 / 10, for example from 0.5 to 0.51.
      value = anchorValue + (valueAt(p) - valueAt(anchor)) / zoom;
    } else {
      value = valueAt(p);
    }
  });
  endEdit();
}

// Nothing is drawn here: the changed value differs from oldValue, which makes the slider dirty
// until it is next drawn.
bool CSlider::onWheel(CDrawContext* pContext, const CPoint& where, float distance) {
  return stepValueByWheel(pContext, distance);
}

}  // namespace VSTGUI
