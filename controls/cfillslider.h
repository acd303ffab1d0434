// A slider drawn as a bar that fills up to the handle. Its background bitmap holds two pictures of
// the whole track: for a horizontal slider the second lies below the first (one control height
// further down), for a vertical one to its right (one control width further right). Each draw
// composes the track from the two pictures, split at the handle's centre; the centred mode of a
// horizontal slider splits between the track's middle and the handle instead, for values that
// swing both ways. Everything but drawing is the slider's own.
#pragma once

#include "host/gui/cslider.h"

class CFillSlider : public VSTGUI::CSlider {
 public:
  CFillSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag, long iMinPos,
              long iMaxPos, VSTGUI::CBitmap* handle, VSTGUI::CBitmap* background,
              const VSTGUI::CPoint& offset, long style, bool centred);

  void draw(VSTGUI::CDrawContext* pContext) override;

  bool isCentred() const { return centred; }

 private:
  // Draws the part dest (offscreen coordinates) of the background from source, plainly or keyed
  // as the view's transparency says; an empty part draws nothing.
  void drawPiece(const VSTGUI::CRect& dest, const VSTGUI::CPoint& source);

  bool centred;
};
