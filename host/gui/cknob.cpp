/*
 * Turns mouse drags into a control value and draws that value as a position on an arc or as one
 * frame of a strip. Both ways of drawing start from normalised(), which maps the value to 0 .. 1.
 * valueToPoint and valueFromPoint are opposite mappings over the same startAngle and rangeAngle,
 * so the handle follows a circular drag. A press fixes the drag mode, then trackDrag runs between
 * beginEdit and endEdit. CAnimKnob replaces the drawing and inherits the input handling.
 */
#include "host/gui/cknob.h"

#include <cmath>

#include "host/gui/cbitmap.h"
#include "host/gui/ceditorinterface.h"

namespace VSTGUI {

namespace {
const float kPi = 3.14159265358979f;
}

// The sweep of -270 degrees from 225 puts the full value at -45 degrees. pHandle is still null in
// the body, so setHandleBitmap has nothing to release.
CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background),
      offset(offset),
      colorHandle(kWhiteCColor),
      colorShadowHandle(kGreyCColor),
      startAngle(5.f * kPi / 4.f),
      rangeAngle(-3.f * kPi / 2.f) {
  setHandleBitmap(handle);
}

CKnob::~CKnob() {
  if (pHandle) pHandle->forget();
}

void CKnob::setHandleBitmap(CBitmap* handle) {
  // Taking the new reference first keeps the bitmap alive when the same handle is set again.
  if (handle) handle->remember();
  if (pHandle) pHandle->forget();
  pHandle = handle;
  setDirty();
}

float CKnob::normalised() const {
  const float span = vmax - vmin;
  float v = span != 0.f ? (value - vmin) / span : 0.f;
  // The negated test also turns NaN into 0.
  if (!(v >= 0.f)) v = 0.f;
  if (v > 1.f) v = 1.f;
  return v;
}

// Half the width serves as radius on both axes. In a 40 by 40 knob with inset 3, the lowest value
// gives (8, 32) and the middle one (20, 3).
void CKnob::valueToPoint(CPoint& point) const {
  const float radius = size.width() / 2.f;
  const float alpha = startAngle + normalised() * rangeAngle;
  const float r = radius - static_cast<float>(inset);
  point.h = static_cast<CCoord>(std::floor(radius + std::cos(alpha) * r + 0.5f));
  point.v = static_cast<CCoord>(std::floor(size.height() / 2.f - std::sin(alpha) * r + 0.5f));
}

float CKnob::valueFromPoint(const CPoint& point) const {
  const float dx = point.h - size.width() / 2.f;
  const float dy = size.height() / 2.f - point.v;
  float alpha = std::atan2(dy, dx);  // -pi .. pi, counter-clockwise from the right
  // Angles measured clockwise from the start at 225 degrees, 0 .. 2 pi.
  float fromStart = startAngle - alpha;
  while (fromStart < 0.f) fromStart += 2.f * kPi;
  while (fromStart >= 2.f * kPi) fromStart -= 2.f * kPi;
  const float span = -rangeAngle;  // 270 degrees
  float v;
  // Straight up is 90 degrees, so fromStart is 135 and v is 0.5. In the 90-degree gap the nearer
  // end wins: 300 gives 1, 340 gives 0.
  if (fromStart <= span) v = fromStart / span;
  else v = (fromStart - span < (2.f * kPi - span) / 2.f) ? 1.f : 0.f;  // the gap at the bottom
  return vmin + v * (vmax - vmin);
}

void CKnob::draw(CDrawContext* pContext) {
  if (pContext) {
    if (pBackground) {
      CRect r(size);
      pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, offset);
    }
    drawHandle(pContext);
  }
  setDirty(false);
}

void CKnob::drawHandle(CDrawContext* pContext) {
  CPoint where;
  valueToPoint(where);
  if (pHandle) {
    const CCoord w = pHandle->getWidth(), h = pHandle->getHeight();
    CRect r(0, 0, w, h);
    r.offset(size.left + where.h - w / 2, size.top + where.v - h / 2);
    pHandle->drawTransparentIf(bDrawTransparentEnabled, pContext, r);
    return;
  }
  // A line from the centre to the arc, with a shadow line one pixel below and left of it.
  CPoint centre(size.left + size.width() / 2, size.top + size.height() / 2);
  CPoint tip(size.left + where.h, size.top + where.v);
  pContext->setLineWidth(1);
  pContext->setFrameColor(colorShadowHandle);
  pContext->moveTo(CPoint(centre.h - 1, centre.v + 1));
  pContext->lineTo(CPoint(tip.h - 1, tip.v + 1));
  pContext->setFrameColor(colorHandle);
  pContext->moveTo(centre);
  pContext->lineTo(tip);
}

void CKnob::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!startsDrag(pContext, buttons)) return;

  // Alt swaps the editor's mode; without an editor, circular is the default. The choice is made
  // once, so pressing Alt during the drag does not switch modes.
  long mode = kCircularMode;
  const VSTGUIEditorInterface* editor = getEditor();
  const long editorMode = editor ? editor->getKnobMode() : static_cast<long>(kCircularMode);
  if (editorMode == kLinearMode) {
    if (!(buttons & kAlt)) mode = kLinearMode;
  } else if (buttons & kAlt) {
    mode = kLinearMode;
  }

  beginEdit();
  // Linear: the value follows the vertical distance from an anchor; when Shift comes or goes the
  // anchor moves to the present point, so the value never jumps.
  const float span = vmax - vmin;
  auto pixelsForRange = [&](long b) {
    const float zoom = zoomFactor > 0.f ? zoomFactor : 1.f;
    return (b & kShift) ? kLinearRange * zoom : kLinearRange;
  };
  CPoint anchor = where;
  float anchorValue = value;
  long anchorButtons = buttons;
  // The press itself is the first step (a quick click still sets a circular knob).
  trackDrag(pContext, where, buttons, [&](const CPoint& p, long held) {
    if (mode == kLinearMode) {
      // On a 0 .. 1 knob, 50 pixels up from 0.2 gives 0.45; after Shift at zoom 1.5, 30 more add
      // 30 / 300 = 0.1. With the old anchor, all 80 pixels would be rescaled.
      if ((held & kShift) != (anchorButtons & kShift)) {
        anchor = p;
        anchorValue = value;
        anchorButtons = held;
      }
      value = anchorValue + static_cast<float>(anchor.v - p.v) * span / pixelsForRange(held);
    } else {
      value = valueFromPoint(CPoint(p.h - size.left, p.v - size.top));
    }
  });
  endEdit();
}

bool CKnob::onWheel(CDrawContext* pContext, const CPoint& where, float distance) {
  return stepValueByWheel(pContext, distance);
}

// ---- CAnimKnob

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage) {}

CAnimKnob::~CAnimKnob() {}

// With 5 frames, 0.7 gives 0.7 * 4 + 0.5 = 3.3, so frame 3; inverted, 0.3 gives 1.7, so frame 1.
long CAnimKnob::frameIndex() const {
  if (subPixmaps <= 1) return 0;
  float v = normalised();
  if (bInverseBitmap) v = 1.f - v;
  long i = static_cast<long>(v * static_cast<float>(subPixmaps - 1) + 0.5f);
  if (i < 0) i = 0;
  if (i > subPixmaps - 1) i = subPixmaps - 1;
  return i;
}

// Does not call drawHandle, so a handle bitmap set on this class is held but not shown.
void CAnimKnob::draw(CDrawContext* pContext) {
  // The strip starts at its own top: the knob's offset plays no part.
  if (pContext && pBackground) {
    CRect r(size);
    const CPoint source(0, frameIndex() * heightOfOneImage);
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, source);
  }
  setDirty(false);
}

}  // namespace VSTGUI
