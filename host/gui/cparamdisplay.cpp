#include "host/gui/cparamdisplay.h"

#include <cstdio>

#include "host/gui/cbitmap.h"

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, const long style)
    : CControl(size, nullptr, 0, background),
      style(style),
      fontColor(kWhiteCColor),
      backColor(kBlackCColor),
      frameColor(kBlackCColor),
      shadowColor(kRedCColor) {}

CParamDisplay::~CParamDisplay() {}

void CParamDisplay::draw(CDrawContext* pContext) {
  char string[256] = {0};
  if (stringConvert) stringConvert(value, string);
  else std::snprintf(string, sizeof string, "%2.2f", value);
  string[255] = 0;
  drawText(pContext, string);
}

void CParamDisplay::drawText(CDrawContext* pContext, const char* text) {
  setDirty(false);
  if (!pContext || (style & kNoDrawStyle)) return;

  // The last column and row that belong to the display (outlines include both corners).
  const CRect inner(size.left, size.top, size.right - 1, size.bottom - 1);

  if (pBackground) {
    CRect r(size);
    pBackground->drawTransparentIf(bTransparencyEnabled, pContext, r, backOffset);
  } else if (!bTransparencyEnabled) {
    pContext->setFillColor(backColor);
    pContext->fillRect(size);
    if (!(style & (k3DIn | k3DOut | kNoFrame))) {
      pContext->setFrameColor(frameColor);
      pContext->drawRect(inner);
    }
  }

  // A 3D frame: light from the top left for k3DOut, from the bottom right for k3DIn.
  if (style & (k3DIn | k3DOut)) {
    const CColor topLeft = (style & k3DIn) ? backColor : frameColor;
    const CColor bottomRight = (style & k3DIn) ? frameColor : backColor;
    pContext->setLineWidth(1);
    pContext->setFrameColor(topLeft);
    pContext->moveTo(CPoint(inner.left, inner.bottom));
    pContext->lineTo(CPoint(inner.left, inner.top));
    pContext->lineTo(CPoint(inner.right, inner.top));
    pContext->setFrameColor(bottomRight);
    pContext->moveTo(CPoint(inner.right, inner.top + 1));
    pContext->lineTo(CPoint(inner.right, inner.bottom));
    pContext->lineTo(CPoint(inner.left + 1, inner.bottom));
  }

  if ((style & kNoTextStyle) || !text) return;

  CRect oldClip;
  pContext->getClipRect(oldClip);
  CRect clip(size);
  clip.bound(oldClip);
  pContext->setClipRect(clip);
  pContext->setFont(fontID, 0, txtFace);
  const CHoriTxtAlign align =
      (horiTxtAlign == kCenterText || horiTxtAlign == kRightText) ? horiTxtAlign : kLeftText;
  // An opaque text puts a box of the background colour under itself; without a bitmap or
  // transparency that box is already there. A 3D frame stays visible around it.
  if (!bTextTransparencyEnabled && (pBackground || bTransparencyEnabled)) {
    CRect box(size);
    if (style & (k3DIn | k3DOut)) box.inset(1, 1);
    pContext->setFillColor(backColor);
    pContext->fillRect(box);
  }
  if (style & kShadowText) {
    CRect shadow(size);
    shadow.offset(1, 1);
    pContext->setFontColor(shadowColor);
    pContext->drawString(text, shadow, false, align);
  }
  pContext->setFontColor(fontColor);
  pContext->drawString(text, size, false, align);
  pContext->setClipRect(oldClip);
}

}  // namespace VSTGUI
