// Helpers shared by the toolkit tests: reading pixels back from a context.
#pragma once

#include <vector>

#include "host/gui/vstgui.h"

namespace tm1test {

using namespace VSTGUI;

inline bool sameRgb(CColor a, CColor b) { return a.sameRgb(b); }

// Every pixel of rect in ctx that has colour c.
inline std::vector<CPoint> pixelsOf(CDrawContext& ctx, const CRect& rect, CColor c) {
  std::vector<CPoint> out;
  for (CCoord y = rect.top; y < rect.bottom; y++)
    for (CCoord x = rect.left; x < rect.right; x++)
      if (ctx.getPoint(CPoint(x, y)).sameRgb(c)) out.push_back(CPoint(x, y));
  return out;
}

// The number of pixels of rect that differ from c.
inline long countNot(CDrawContext& ctx, const CRect& rect, CColor c) {
  long n = 0;
  for (CCoord y = rect.top; y < rect.bottom; y++)
    for (CCoord x = rect.left; x < rect.right; x++)
      if (!ctx.getPoint(CPoint(x, y)).sameRgb(c)) n++;
  return n;
}

// The bounding box of the pixels of rect that differ from background (empty when none).
inline CRect inkBox(CDrawContext& ctx, const CRect& rect, CColor background) {
  CRect box;
  bool any = false;
  for (CCoord y = rect.top; y < rect.bottom; y++)
    for (CCoord x = rect.left; x < rect.right; x++)
      if (!ctx.getPoint(CPoint(x, y)).sameRgb(background)) {
        if (!any) box = CRect(x, y, x + 1, y + 1);
        box.unite(CRect(x, y, x + 1, y + 1));
        any = true;
      }
  return box;
}

}  // namespace tm1test
