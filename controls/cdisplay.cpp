#include "controls/cdisplay.h"

#include <cstring>

CDisplay::CDisplay(const VSTGUI::CRect& size, VSTGUI::CBitmap* background, long style)
    : CParamDisplay(size, background, style) {
  std::strcpy(text, "init");
}

CDisplay::~CDisplay() {}

void CDisplay::setText(const char* newText) {
  if (!newText) newText = "";
  // Compared as it would be stored: a text beyond the field counts by its first 255 characters.
  size_t n = 0;
  while (n < static_cast<size_t>(kMaxTextLength) && newText[n]) n++;
  if (std::strncmp(text, newText, n) == 0 && text[n] == 0) return;
  std::memcpy(text, newText, n);
  text[n] = 0;
  setDirty();
}

void CDisplay::draw(VSTGUI::CDrawContext* pContext) { drawText(pContext, text); }
