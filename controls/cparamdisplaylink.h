// Displays bound to one parameter of the effect. CParamDisplayLink shows the parameter's display
// text as the effect formats it (with a trailing unit cut off) and is polled by the editor's idle
// through refreshLinkedValue. CDisplayVMouse is the same display that a vertical drag changes, with
// a sensitivity of divisor / multiplier pixels for the full range, twenty times finer with Shift,
// and a reset to 0.5 on Control-click.
//
// The effect is reached only through its parameter operations (getParameter, setParameter,
// getParameterDisplay), so any AudioEffect will do; it is not owned.
#pragma once

#include "host/gui/cparamdisplay.h"
#include "host/vst/audioeffect.h"

// Cuts one trailing unit from a display text: "%", "Hz", "ms", "st" or "cts" (exact case). Only
// the unit goes; a space before it stays.
void stripDisplayUnit(char* text);

class CParamDisplayLink : public VSTGUI::CParamDisplay {
 public:
  CParamDisplayLink(AudioEffect* effect, long parameter, const VSTGUI::CRect& size, long id,
                    VSTGUI::CBitmap* background, long style);
  ~CParamDisplayLink() override;

  // Draws the effect's display text of the linked parameter, its unit cut off.
  void draw(VSTGUI::CDrawContext* pContext) override;

  // The effect's present value of the linked parameter (0 without an effect).
  virtual float getLinkedValue();
  // Sets the linked parameter through the effect's plain setter: the host is not told.
  virtual void setLinkedValue(float v);

  // Marks the display dirty when the parameter changed since the last refresh (the first refresh
  // always does). The control's own value is left alone.
  void refreshLinkedValue();

  long getLinkedParameter() const { return linkedParameter; }
  void setLinkedParameter(long parameter) { linkedParameter = parameter; }

 protected:
  AudioEffect* effect;
  long linkedParameter;
  float lastValue = -1.f;
};

class CDisplayVMouse : public CParamDisplayLink {
 public:
  CDisplayVMouse(AudioEffect* effect, const VSTGUI::CRect& size,
                 VSTGUI::CControlListener* listener, long id, long style, long parameter,
                 VSTGUI::CBitmap* background, long mouseMultiplier, long mouseDivisor);

  void mouse(VSTGUI::CDrawContext* pContext, VSTGUI::CPoint& where, long buttons = -1) override;

  long getMouseDivisor() const { return mouseDivisor; }
  long getMouseMultiplier() const { return mouseMultiplier; }

 protected:
  long mouseDivisor;
  long mouseMultiplier;
};
