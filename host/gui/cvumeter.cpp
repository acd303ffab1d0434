/*
 * Draws a level meter by cutting two pictures along one shared split line. A draw first moves
 * shownValue toward value and clears the dirty flag, then turns shownValue into a LED count and
 * paints both pieces. isDirty stays true while shownValue is above value, so repeated draws carry
 * out the fall.
 */
#include "host/gui/cvumeter.h"

#include "host/gui/cbitmap.h"

namespace VSTGUI {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed,
                   const long style)
    : CControl(size, nullptr, 0, nullptr),
      onBitmap(onBitmap),
      offBitmap(offBitmap),
      nbLed(nbLed),
      style(style) {
  if (onBitmap) onBitmap->remember();
  if (offBitmap) offBitmap->remember();
  setDirty();
}

CVuMeter::~CVuMeter() {
  if (onBitmap) onBitmap->forget();
  if (offBitmap) offBitmap->forget();
}

bool CVuMeter::isDirty() const { return CControl::isDirty() || shownValue > value; }

long CVuMeter::litLeds() const {
  if (nbLed < 1) return 0;
  float v = shownValue;
  // The negated test also turns NaN into 0.
  if (!(v >= 0.f)) v = 0.f;
  if (v > 1.f) v = 1.f;
  // Adding 0.5 rounds to the nearest LED: 10 LEDs at 0.33 give 3.8, cut to 3.
  return static_cast<long>(static_cast<float>(nbLed) * v + 0.5f);
}

void CVuMeter::draw(CDrawContext* pContext) {
  // The level shown: up at once, down by at most one step.
  float target = value;
  if (!(target >= 0.f)) target = 0.f;
  float next = shownValue - (decreaseValue > 0.f ? decreaseValue : 1.f);
  if (next < target) next = target;
  shownValue = next;
  setDirty(false);
  // Without a context the level has still moved one step.
  if (!pContext) return;

  const long lit = litLeds();
  const CCoord w = size.width(), h = size.height();
  CRect on(size), off(size);
  if (style & kHorizontal) {
    const CCoord split = nbLed > 0 ? w * lit / nbLed : 0;
    off.left = size.left + split;
    on.right = size.left + split;
  } else {
    // With h 100, 10 LEDs and 3 lit, the split is 70: unlit above it, lit below.
    const CCoord split = nbLed > 0 ? h * (nbLed - lit) / nbLed : h;
    off.bottom = size.top + split;
    on.top = size.top + split;
  }
  auto piece = [&](CBitmap* b, CRect r) {
    if (!b || r.isEmpty()) return;
    const CPoint source(r.left - size.left, r.top - size.top);
    b->drawTransparentIf(bTransparencyEnabled, pContext, r, source);
  };
  piece(offBitmap, off);
  piece(onBitmap, on);
}

}  // namespace VSTGUI
