// A text display whose text is set from outside (skin texts, the hover display, status texts). It
// is drawn like the toolkit's parameter display; its control value plays no part in what it shows.
#pragma once

#include "host/gui/cparamdisplay.h"

class CDisplay : public VSTGUI::CParamDisplay {
 public:
  // The text holds at most this many characters; longer texts are cut.
  static constexpr int kMaxTextLength = 255;

  // Shows "init" until a text is set.
  CDisplay(const VSTGUI::CRect& size, VSTGUI::CBitmap* background, long style);
  ~CDisplay() override;

  // Stores the text (a null text counts as empty) and marks the display dirty, but only when it
  // differs from the text shown, so that callers may set the same text on every idle.
  void setText(const char* text);
  const char* getText() const { return text; }

  void draw(VSTGUI::CDrawContext* pContext) override;

 private:
  char text[kMaxTextLength + 1];
};
