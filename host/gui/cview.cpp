/*
 * Holds what concrete views and controls share: frame membership, the reference to the background
 * bitmap, dirty marking and the steps of a user's edit. attached() sets pParentFrame and removed()
 * clears it; calls meant for the frame test it first, so they do nothing for a view outside a
 * frame. Mouse handling brackets its changes with beginEdit() and endEdit() and tells the listener
 * in between.
 */
#include "host/gui/cview.h"

#include "host/gui/cbitmap.h"
#include "host/gui/ccontrolstyle.h"
#include "host/gui/cframe.h"

namespace VSTGUI {

// ---- CView

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
  if (pBackground) pBackground->forget();
}

void CView::draw(CDrawContext* pContext) {
  if (pBackground) {
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, size);
  }
}

void CView::redraw() {
  if (pParentFrame) pParentFrame->drawView(this);
}

bool CView::hitTest(const CPoint& where, const long buttons) {
  return mouseableArea.pointInside(where);
}

bool CView::attached(CView* parent) {
  pParentView = parent;
  pParentFrame = parent ? parent->getFrame() : nullptr;
  bIsAttached = true;
  return true;
}

bool CView::removed(CView* parent) {
  pParentView = nullptr;
  pParentFrame = nullptr;
  bIsAttached = false;
  return true;
}

VSTGUIEditorInterface* CView::getEditor() const { return pParentFrame ? pParentFrame->getEditor() : nullptr; }

void CView::doIdleStuff() {
  if (pParentFrame) pParentFrame->doIdleStuff();
}

void CView::setViewSize(CRect& rect, bool invalid) {
  size = rect;
  // The whole rectangle takes the mouse again, so a different area has to be set after this call.
  mouseableArea = rect;
  if (invalid) setDirty(true);
}

void CView::setBackground(CBitmap* background) {
  if (background == pBackground) return;
  if (background) background->remember();
  if (pBackground) pBackground->forget();
  pBackground = background;
  setDirty(true);
}

// ---- CControl

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
  if (background) {
    // The control takes a reference of its own, which the CView destructor drops; the caller keeps
    // its own.
    background->remember();
    pBackground = background;
  }
}

CControl::~CControl() {}

bool CControl::isDirty() const { return oldValue != value || CView::isDirty(); }

void CControl::setDirty(const bool val) {
  CView::setDirty(val);
  // oldValue gets a number that differs from the value, -1 or, when the value is itself -1, 0, so
  // the comparison in isDirty() also reports a change.
  if (val) oldValue = (value != -1.f) ? -1.f : 0.f;
  else oldValue = value;
}

void CControl::bounceValue() {
  if (value > vmax) value = vmax;
  else if (value < vmin) value = vmin;
}

void CControl::beginEdit() {
  if (CFrame* frame = getFrame()) {
    frame->setEditView(this);
    frame->beginEdit(tag);
  }
}

void CControl::endEdit() {
  if (CFrame* frame = getFrame()) {
    // Another control may have become the edit view meanwhile, and its entry must stay.
    if (frame->getEditView() == this) frame->setEditView(nullptr);
    frame->endEdit(tag);
  }
}

bool CControl::checkDefaultValue(CDrawContext* pContext, long button) {
  // The comparison is exact: with a further button or modifier held, the press is not a reset.
  if (button != (kControl | kLButton)) return false;
  beginEdit();
  value = getDefaultValue();
  if (listener) listener->valueChanged(pContext, this);
  endEdit();
  return true;
}

bool CControl::startsDrag(CDrawContext* pContext, long& buttons) {
  if (!bMouseEnabled || !pContext) return false;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (checkDefaultValue(pContext, buttons)) {
    drawViewNow(this, pContext);
    return false;
  }
  return (buttons & kLButton) != 0;
}

void CControl::reportTrackedValue(CDrawContext* pContext, float& shown, bool force) {
  // The value is clamped before it is compared, so dragging on past an end reports nothing new:
  // 1.3 becomes 1, which equals the 1 already shown.
  bounceValue();
  if (force || value != shown) {
    shown = value;
    if (listener) listener->valueChanged(pContext, this);
    drawViewNow(this, pContext);
  }
}

bool CControl::stepValueByWheel(CDrawContext* pContext, float distance) {
  if (!bMouseEnabled) return false;
  value += distance * wheelInc;
  bounceValue();
  // At an end the clamped value equals the one last drawn, so a clean control reports nothing, yet
  // the turn still counts as handled.
  if (isDirty() && listener) listener->valueChanged(pContext, this);
  return true;
}

void CControl::reportClickAndEndEdit(CDrawContext* pContext) {
  const bool inFrame = isAttached();
  remember();
  if (listener) listener->valueChanged(pContext, this);
  // A control that was in no frame to begin with goes on as well; only one that left its frame
  // during valueChanged() skips this part.
  if (isAttached() || !inFrame) {
    endEdit();
    drawViewNow(this, pContext);
  }
  forget();
}

}  // namespace VSTGUI
