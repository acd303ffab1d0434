/*
 * Lays out, draws and handles the mouse for a modal message box. The constructor splits the text
 * into lines, measures them and replaces the view's rectangle, at first the whole frame, with a
 * centred box. Drawing and mouse handling both work from that rectangle and take the button's
 * place from the same helper, so the button drawn is the one that reacts. A completed click sets
 * the value and calls the listener.
 */
#include "controls/cmessagepanel.h"

#include <algorithm>

#include "host/gui/cdrawcontext.h"

using namespace VSTGUI;

namespace {

constexpr CCoord kMargin = 14;       // text to the box's edges
constexpr CCoord kCaptionHeight = 22;
constexpr CCoord kLineHeight = 16;
constexpr CCoord kButtonWidth = 72, kButtonHeight = 22;
constexpr CCoord kMinWidth = 240;
constexpr CCoord kFrameInset = 8;    // the box keeps this far inside the frame

const CColor kBoxColour = MakeCColor(236, 236, 232);
const CColor kEdgeColour = MakeCColor(40, 40, 48);
const CColor kCaptionColour = MakeCColor(48, 64, 96);
const CColor kButtonColour = MakeCColor(212, 212, 206);

// Starts with one empty line, so a null or empty text still gives one row. Carriage returns are
// dropped: "a\r\n\nb" becomes "a", "" and "b".
std::vector<std::string> splitLines(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '\n')
      lines.emplace_back();
    else if (*c != '\r')
      lines.back() += *c;
  }
  return lines;
}

// The frame wins over the wanted size: 240 wide in a frame of 200 becomes 184, with 8 free on each
// side. The final maximum keeps at least 1 by 1 in a tiny frame.
CRect boxRect(const CRect& frame, CCoord width, CCoord height) {
  width = std::min(width, frame.width() - 2 * kFrameInset);
  height = std::min(height, frame.height() - 2 * kFrameInset);
  const CCoord left = frame.left + (frame.width() - width) / 2;
  const CCoord top = frame.top + (frame.height() - height) / 2;
  return CRect(left, top, left + std::max<CCoord>(width, 1), top + std::max<CCoord>(height, 1));
}

}  // namespace

CMessagePanel::CMessagePanel(const CRect& frameSize, CControlListener* listener, long tag,
                             const char* caption, const char* text, CDrawContext* measure)
    : CControl(frameSize, listener, tag), caption(caption ? caption : ""),
      lines(splitLines(text)) {
  CCoord widest = 0;
  if (measure) {
    measure->setFont(kNormalFont, 0, kBoldFace);
    // The member, not the parameter of the same name, which may be null. It is measured in bold
    // because draw() shows it in bold.
    widest = measure->getStringWidth(this->caption.c_str());
    measure->setFont(kNormalFont);
    for (const std::string& line : lines) widest = std::max(widest, measure->getStringWidth(line.c_str()));
  }
  const CCoord width = std::max(kMinWidth, widest + 2 * kMargin);
  // Three lines give 22 + 14 + 48 + 14 + 22 + 14 = 134.
  const CCoord height = kCaptionHeight + kMargin + static_cast<CCoord>(lines.size()) * kLineHeight +
                        kMargin + kButtonHeight + kMargin;
  size = boxRect(frameSize, width, height);
  mouseableArea = size;
  setDirty();
}

CMessagePanel::~CMessagePanel() {}

CRect CMessagePanel::buttonRect() const {
  const CCoord left = size.left + (size.width() - kButtonWidth) / 2;
  const CCoord top = size.bottom - kMargin - kButtonHeight;
  return CRect(left, top, left + kButtonWidth, top + kButtonHeight);
}

void CMessagePanel::draw(CDrawContext* pContext) {
  if (!pContext) return;
  pContext->setFillColor(kBoxColour);
  pContext->setFrameColor(kEdgeColour);
  pContext->drawRect(size, kDrawFilledAndStroked);

  CRect bar(size.left + 1, size.top + 1, size.right - 1, size.top + kCaptionHeight);
  pContext->setFillColor(kCaptionColour);
  pContext->fillRect(bar);
  pContext->setFont(kNormalFont, 0, kBoldFace);
  pContext->setFontColor(kWhiteCColor);
  CRect captionText(bar.left + kMargin / 2, bar.top, bar.right - kMargin / 2, bar.bottom);
  pContext->drawString(caption.c_str(), captionText, false, kLeftText);

  pContext->setFont(kNormalFont);
  pContext->setFontColor(kBlackCColor);
  // Half a margin stays clear above the button; an uncut box leaves a whole one, so all its lines
  // pass the test below.
  const CCoord textBottom = buttonRect().top - kMargin / 2;
  CCoord top = bar.bottom + kMargin;
  for (const std::string& line : lines) {
    if (top + kLineHeight > textBottom) break;  // a box cut to the frame shows what fits
    CRect row(size.left + kMargin, top, size.right - kMargin, top + kLineHeight);
    pContext->drawString(line.c_str(), row, false, kLeftText);
    top += kLineHeight;
  }

  const CRect button = buttonRect();
  pContext->setFillColor(kButtonColour);
  pContext->setFrameColor(kEdgeColour);
  pContext->drawRect(button, kDrawFilledAndStroked);
  pContext->drawString("OK", button, false, kCenterText);
  setDirty(false);
}

void CMessagePanel::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  const CRect button = buttonRect();
  if (!(buttons & kLButton) || !button.pointInside(where)) return;
  // OK counts when the button is released over it.
  CPoint last = where;
  // last starts at the press point and follows the pointer, so dragging off the button before
  // release cancels the click.
  trackMouse(pContext, where, buttons, [&](const CPoint& p, long) { last = p; }, true);
  if (!button.pointInside(last)) return;
  value = 1.f;
  // Kept as the last step, because the listener takes the panel down.
  if (listener) listener->valueChanged(pContext, this);
}
