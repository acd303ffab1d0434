#include "controls/cparamdisplaylink.h"

#include <cmath>
#include <cstring>

using namespace VSTGUI;

void stripDisplayUnit(char* text) {
  if (!text) return;
  const size_t n = std::strlen(text);
  auto endsWith = [&](const char* unit) {
    const size_t u = std::strlen(unit);
    return n >= u && std::strcmp(text + n - u, unit) == 0;
  };
  if (endsWith("%")) text[n - 1] = 0;
  else if (endsWith("Hz") || endsWith("ms") || endsWith("st")) text[n - 2] = 0;
  else if (endsWith("cts")) text[n - 3] = 0;
}

// ---- CParamDisplayLink

CParamDisplayLink::CParamDisplayLink(AudioEffect* effect, long parameter, const CRect& size,
                                     long id, CBitmap* background, long style)
    : CParamDisplay(size, background, style), effect(effect), linkedParameter(parameter) {
  setTag(id);
}

CParamDisplayLink::~CParamDisplayLink() {}

void CParamDisplayLink::draw(CDrawContext* pContext) {
  char text[256];
  std::memset(text, 0, sizeof text);
  if (effect) effect->getParameterDisplay(static_cast<VstInt32>(linkedParameter), text);
  text[255] = 0;
  stripDisplayUnit(text);
  drawText(pContext, text);
}

float CParamDisplayLink::getLinkedValue() {
  return effect ? effect->getParameter(static_cast<VstInt32>(linkedParameter)) : 0.f;
}

void CParamDisplayLink::setLinkedValue(float v) {
  if (effect) effect->setParameter(static_cast<VstInt32>(linkedParameter), v);
}

void CParamDisplayLink::refreshLinkedValue() {
  const float v = getLinkedValue();
  if (v != lastValue || std::isnan(v)) {
    lastValue = v;
    setDirty();
  }
}

// ---- CDisplayVMouse

CDisplayVMouse::CDisplayVMouse(AudioEffect* effect, const CRect& size, CControlListener* listener,
                               long id, long style, long parameter, CBitmap* background,
                               long mouseMultiplier, long mouseDivisor)
    : CParamDisplayLink(effect, parameter, size, id, background, style),
      mouseDivisor(mouseDivisor),
      mouseMultiplier(mouseMultiplier) {
  setListener(listener);
  value = getLinkedValue();
  setDirty();
}

void CDisplayVMouse::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!bMouseEnabled || !pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();

  // Control-click (and nothing else held): back to the middle.
  if (buttons == (kLButton | kControl)) {
    if (getLinkedValue() == 0.5f) return;
    setLinkedValue(0.5f);
    value = 0.5f;
    if (listener) listener->valueChanged(pContext, this);
    setDirty();
    return;
  }
  if (!(buttons & kLButton)) return;

  // A divisor below 1 (a skin value between 0 and 1 cut to a whole number) counts as 1, so that a
  // drag never divides by zero.
  const float divisor = static_cast<float>(mouseDivisor > 0 ? mouseDivisor : 1);
  CPoint previous;
  pContext->getMouseLocation(previous);
  // Every movement sets the value, tells the listener and draws, even one that leaves the value
  // as it was; the pass that sees the release counts too.
  trackMouse(pContext, previous, buttons, [&](const CPoint& current, long held) {
    if (current != previous) {
      float delta = static_cast<float>((previous.v - current.v) * mouseMultiplier) / divisor;
      if (held & kShift) delta *= 0.05f;
      float v = value + delta;
      if (!(v >= 0.f)) v = 0.f;  // also a value that is not a number
      if (v > 1.f) v = 1.f;
      setLinkedValue(v);
      value = v;
      if (listener) listener->valueChanged(pContext, this);
      drawViewNow(this, pContext);
    }
    previous = current;
  }, true);
}
