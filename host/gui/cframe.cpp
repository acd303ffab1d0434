#include "host/gui/cframe.h"

#include <algorithm>

#include "host/gui/cbitmap.h"
#include "host/gui/cinputsource.h"

namespace VSTGUI {

CFrame::CFrame(const CRect& size, void* pSystemWindow, VSTGUIEditorInterface* pEditor, int scale)
    : CView(size), pSystemWindow(pSystemWindow), pEditor(pEditor), scale(scale == 2 ? 2 : 1) {
  pParentFrame = this;
  const int w = static_cast<int>(std::max<CCoord>(size.width(), 1)) * this->scale;
  const int h = static_cast<int>(std::max<CCoord>(size.height(), 1)) * this->scale;
  backSurface = createPlatformSurface(w, h);
  backContext = new CDrawContext(this, backSurface);
  backContext->setScale(this->scale);
  if (pSystemWindow && backSurface) window = createPlatformWindow(pSystemWindow, w, h);
}

CFrame::~CFrame() {
  removeAll(true);
  delete window;
  delete backContext;
  delete backSurface;
}

void* CFrame::getWindow() const { return window ? window->nativeWindow() : nullptr; }

// ---- views

bool CFrame::addView(CView* pView) {
  if (!pView || isChild(pView)) return false;
  views.push_back(pView);
  pView->attached(this);
  pView->setDirty(true);
  return true;
}

bool CFrame::removeView(CView* pView, const bool& withForget) {
  auto it = std::find(views.begin(), views.end(), pView);
  if (it == views.end()) return false;
  views.erase(it);
  if (pModalView == pView) pModalView = nullptr;
  if (pEditView == pView) pEditView = nullptr;
  pView->removed(this);
  if (withForget) pView->forget();
  return true;
}

void CFrame::removeAll(const bool& withForget) {
  pModalView = nullptr;
  pEditView = nullptr;
  // Taken out one at a time, so that a view's removal never sees a view already deleted.
  while (!views.empty()) {
    CView* v = views.back();
    views.pop_back();
    v->removed(this);
    if (withForget) v->forget();
  }
}

CView* CFrame::getView(long index) const {
  return (index >= 0 && index < getNbViews()) ? views[static_cast<size_t>(index)] : nullptr;
}

bool CFrame::isChild(CView* pView) const {
  return std::find(views.begin(), views.end(), pView) != views.end();
}

CView* CFrame::getViewAt(const CPoint& where) const {
  if (pModalView && pModalView->size.pointInside(where)) return pModalView;
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if ((*it)->size.pointInside(where)) return *it;
  return nullptr;
}

CView* CFrame::getCurrentView() {
  CPoint where;
  // From the window's pointer events: an idle that asks at every call sends nothing for it.
  if (!window) return getCurrentLocation(where) ? getViewAt(where) : nullptr;
  if (!window->trackedPointer(where)) return nullptr;
  return getViewAt(fromWindow(where));
}

long CFrame::setModalView(CView* pView) {
  if (pView && pModalView && pModalView != pView) return -1;
  pModalView = pView;
  return 0;
}

void CFrame::beginEdit(long index) {
  if (pEditor) pEditor->beginEdit(index);
}

void CFrame::endEdit(long index) {
  if (pEditor) pEditor->endEdit(index);
}

void CFrame::setBackground(CBitmap* background) {
  CView::setBackground(background);
  needsFullDraw = true;
}

// ---- drawing

void CFrame::drawBackground(const CRect& area) {
  if (!pBackground) return;
  CRect full(0, 0, size.width(), size.height());
  backContext->setClipRect(area);
  pBackground->draw(backContext, full);
}

void CFrame::drawView(CView* pView) {
  if (!pView || !backContext) return;
  CRect area(pView->size);
  area.bound(CRect(0, 0, size.width(), size.height()));
  if (!area.isEmpty()) {
    if (pView->getTransparency()) {
      // What lies under a transparent view shows through it: the background, then every view
      // below it, cut to its rectangle.
      drawBackground(area);
      for (CView* below : views) {
        if (below == pView) break;
        if (!below->size.rectOverlap(area)) continue;
        backContext->setClipRect(area);
        below->draw(backContext);
      }
    }
    backContext->setClipRect(area);
    pView->draw(backContext);
    backContext->resetClipRect();
  }
  pView->setDirty(false);
}

void CFrame::draw(CDrawContext* pContext) {
  if (!backContext) return;
  needsFullDraw = false;
  drawBackground(CRect(0, 0, size.width(), size.height()));
  backContext->resetClipRect();
  // The background has covered every view: each is dirty now, so that a view which draws only
  // what changed since it was last drawn draws itself whole.
  for (CView* v : views) v->setDirty(true);
  for (size_t i = 0; i < views.size(); i++)
    if (views[i] != pModalView) drawView(views[i]);
  if (pModalView && isChild(pModalView)) drawView(pModalView);
  setDirty(false);
  present();
}

void CFrame::invalidate(const CRect& rect) {
  for (CView* v : views)
    if (v->size.rectOverlap(rect)) v->setDirty(true);
}

void CFrame::present() {
  if (!backContext) return;
  collectTouchedArea();
  if (window)
    for (const CRect& area : pushAreas) window->present(backSurface, area);
  pushAreas.clear();
}

void CFrame::collectTouchedArea() {
  CRect area = backContext->takeTouchedArea();
  if (area.isEmpty()) return;
  // An area that overlaps one noted before joins it (and that one may now overlap another).
  for (size_t k = 0; k < pushAreas.size();) {
    if (pushAreas[k].rectOverlap(area)) {
      area.unite(pushAreas[k]);
      pushAreas[k] = pushAreas.back();
      pushAreas.pop_back();
      k = 0;
    } else {
      k++;
    }
  }
  pushAreas.push_back(area);
}

void CFrame::idle() {
  // An idle from inside a mouse loop (a host may answer the loop's idle call with the editor's
  // idle) still draws what became dirty; any other nested idle does nothing.
  if (inIdle && !inMouse) return;
  const bool outerIdle = inIdle;
  inIdle = true;
  // Inside a mouse loop (a host may run the editor's idle from the idle call the loop makes) only
  // exposures are taken, so that no second press starts a loop inside the first.
  if (window) window->processEvents(*this, inMouse);
  if (needsFullDraw || bDirty) {
    draw();
  } else {
    // Every dirty view is drawn, in order; a view that lies over one drawn before it is drawn
    // again too, so that it stays on top. The modal view (an open about box) comes last. Only
    // what the drawing touched is shown, view by view, so that two small changes far apart do
    // not send everything between them.
    collectTouchedArea();
    drawnAreas.clear();
    for (size_t i = 0; i < views.size(); i++) {
      CView* v = views[i];
      if (v == pModalView) continue;
      bool redraw = v->isDirty();
      for (size_t k = 0; !redraw && k < drawnAreas.size(); k++)
        redraw = v->size.rectOverlap(drawnAreas[k]);
      if (redraw) {
        drawView(v);
        drawnAreas.push_back(v->size);
        collectTouchedArea();
      }
    }
    if (pModalView && isChild(pModalView)) {
      bool redraw = pModalView->isDirty();
      for (size_t k = 0; !redraw && k < drawnAreas.size(); k++)
        redraw = pModalView->size.rectOverlap(drawnAreas[k]);
      if (redraw) drawView(pModalView);
    }
  }
  present();
  inIdle = outerIdle;
}

void CFrame::doIdleStuff() {
  if (input) input->advance();
  if (pEditor) pEditor->doIdleStuff();
  if (window) {
    window->processEvents(*this, true);
    present();
    window->pause();
  }
}

void CFrame::windowExposed(const CRect& area) {
  if (window && backSurface) window->present(backSurface, area);
}

// A window position in the frame's coordinates: halved (rounding down) at scale 2.
CPoint CFrame::fromWindow(const CPoint& where) const {
  if (scale == 1) return where;
  auto down = [this](CCoord c) { return c >= 0 ? c / scale : -((-c + scale - 1) / scale); };
  return CPoint(down(where.h), down(where.v));
}

void CFrame::windowMouseDown(const CPoint& where, long buttons) {
  CPoint p = fromWindow(where);
  mouse(backContext, p, buttons);
}

// ---- mouse

void CFrame::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (inMouse) return;
  struct Flag {
    bool& f;
    explicit Flag(bool& flag) : f(flag) { f = true; }
    ~Flag() { f = false; }
  } busy(inMouse);
  if (!pContext) pContext = backContext;
  if (buttons == -1) buttons = getCurrentMouseButtons();
  if (pModalView) {
    if (pModalView->getMouseEnabled() && pModalView->hitTest(where, buttons))
      pModalView->mouse(pContext, where, buttons);
    present();
    return;
  }
  for (size_t i = views.size(); i-- > 0;) {
    CView* v = views[i];
    if (v->getMouseEnabled() && v->hitTest(where, buttons)) {
      v->mouse(pContext, where, buttons);
      break;
    }
  }
  present();
}

bool CFrame::onWheel(CDrawContext* pContext, const CPoint& where, float distance) {
  if (inMouse) return false;
  if (!pContext) pContext = backContext;
  if (pModalView) {
    return pModalView->getMouseEnabled() && pModalView->hitTest(where) &&
           pModalView->onWheel(pContext, where, distance);
  }
  for (size_t i = views.size(); i-- > 0;) {
    CView* v = views[i];
    if (v->getMouseEnabled() && v->hitTest(where)) return v->onWheel(pContext, where, distance);
  }
  return false;
}

void CFrame::windowWheel(const CPoint& where, float distance) {
  onWheel(backContext, fromWindow(where), distance);
}

// Keys go to the editor, as the host's effEditKeyDown and effEditKeyUp do.
void CFrame::windowKey(bool down, int character, int virtualKey, int modifiers) {
  if (pEditor) pEditor->onFrameKey(down, character, virtualKey, modifiers);
}

bool CFrame::getCurrentLocation(CPoint& where) {
  if (window) {
    const bool known = window->mouseLocation(where);
    where = fromWindow(where);
    return known;
  }
  if (input) {
    where = input->getLocation();
    return true;
  }
  where = CPoint();
  return false;
}

long CFrame::getCurrentMouseButtons() {
  if (window) return window->mouseButtons();
  if (input) return input->getButtons();
  return 0;
}

bool CFrame::writePng(const char* path) { return backSurface && path && backSurface->writePng(path); }

}  // namespace VSTGUI
