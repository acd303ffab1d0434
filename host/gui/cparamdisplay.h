// A text display: a background (bitmap, or a fill colour with a frame), a text drawn with a font,
// colours, alignment and face, an optional shadow and an optional 3D frame. By itself it shows its
// value as a number; derived displays draw texts of their own with drawText.
#pragma once

#include "host/gui/ccontrolstyle.h"
#include "host/gui/cview.h"

namespace VSTGUI {

class CParamDisplay : public CControl {
 public:
  CParamDisplay(const CRect& size, CBitmap* background = nullptr, const long style = 0);
  ~CParamDisplay() override;

  // Draws the value, formatted by the conversion function when one is set ("%2.2f" otherwise).
  void draw(CDrawContext* pContext) override;

  virtual void setFont(CFont fontID) { this->fontID = fontID; setDirty(); }
  CFont getFont() const { return fontID; }
  virtual void setFontColor(CColor color) { fontColor = color; setDirty(); }
  CColor getFontColor() const { return fontColor; }
  virtual void setBackColor(CColor color) { backColor = color; setDirty(); }
  CColor getBackColor() const { return backColor; }
  virtual void setFrameColor(CColor color) { frameColor = color; setDirty(); }
  CColor getFrameColor() const { return frameColor; }
  virtual void setShadowColor(CColor color) { shadowColor = color; setDirty(); }
  CColor getShadowColor() const { return shadowColor; }
  // Left, centred or right; any other value draws left aligned.
  virtual void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; setDirty(); }
  CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
  // Face bits: kBoldFace, kItalicFace, kUnderlineFace.
  virtual void setTxtFace(long face) { txtFace = face; setDirty(); }
  long getTxtFace() const { return txtFace; }
  virtual void setStyle(long val) { style = val; setDirty(); }
  long getStyle() const { return style; }
  // A transparent text is drawn straight over the background; an opaque one over a box of the
  // background colour.
  virtual void setTextTransparency(bool val) { bTextTransparencyEnabled = val; setDirty(); }
  bool getTextTransparency() const { return bTextTransparencyEnabled; }

  // How draw turns the value into a text (a buffer of 256 characters).
  typedef void (*StringConvert)(float value, char* string);
  void setStringConvert(StringConvert convert) { stringConvert = convert; setDirty(); }

 protected:
  // Draws the background, the frame and text with every setting of this display, then clears the
  // dirty mark. A null text draws background and frame only.
  void drawText(CDrawContext* pContext, const char* text);

  StringConvert stringConvert = nullptr;
  CFont fontID = kNormalFont;
  long txtFace = kNormalFace;
  CHoriTxtAlign horiTxtAlign = kCenterText;
  long style;
  CColor fontColor;
  CColor backColor;
  CColor frameColor;
  CColor shadowColor;
  bool bTextTransparencyEnabled = true;
};

}  // namespace VSTGUI
