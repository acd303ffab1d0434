// The popup list of an option menu: its columns and their layout, drawing, and the mouse.
#include "host/gui/coptionmenupopup.h"

#include <algorithm>
#include <cstring>

#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"

namespace VSTGUI {

namespace {

const CColor kPopupBack = {236, 236, 236, 255};
const CColor kPopupBorder = {64, 64, 64, 255};
const CColor kPopupText = {0, 0, 0, 255};
const CColor kPopupHighlight = {48, 96, 192, 255};
const CColor kPopupHighlightText = {255, 255, 255, 255};
const CColor kPopupSeparator = {160, 160, 160, 255};

}  // namespace

COptionMenuPopup::COptionMenuPopup(COptionMenu* root, CFrame* frame)
    : CView(CRect(0, 0, 0, 0)), root(root) {
  rowH = fontDefaultSize(root->getFont()) + 5;
  pParentFrame = frame;
  CRect anchor;
  root->getViewSize(anchor);
  openColumn(root, anchor, true);
}

COptionMenuPopup::~COptionMenuPopup() {}

COptionMenu* COptionMenuPopup::getColumnMenu(long column) const {
  return (column >= 0 && column < getColumnCount()) ? columns[static_cast<size_t>(column)].menu
                                                    : nullptr;
}

long COptionMenuPopup::getHighlighted(long column) const {
  return (column >= 0 && column < getColumnCount())
             ? columns[static_cast<size_t>(column)].highlighted
             : -1;
}

CRect COptionMenuPopup::entryRect(long column, long index) const {
  COptionMenu* m = getColumnMenu(column);
  if (!m || index < 0 || index >= m->getNbEntries()) return CRect();
  const Column& c = columns[static_cast<size_t>(column)];
  const long run = index / c.rowsPerRun, row = index % c.rowsPerRun;
  const CCoord left = c.rect.left + 1 + run * c.entryWidth;
  const CCoord top = c.rect.top + 1 + row * rowH;
  return CRect(left, top, left + c.entryWidth, top + rowH);
}

CPoint COptionMenuPopup::listSize(long n, CCoord w, long maxRows, long& rows) const {
  rows = n < maxRows ? n : maxRows;
  if (rows < 1) rows = 1;
  const long runs = (n + rows - 1) / rows;
  return CPoint(runs * (w - 2) + 2, rows * rowH + 2);
}

// Where a list goes. A root list lies under its menu, else above it, else in runs side by side in
// the larger room under or above it, else beside the menu, so that it never covers the menu where
// the opening press was made. A sub-menu list lies beside the entry that opens it. A list taller
// than the frame is laid out in runs that fit its height, so every entry can be reached.
void COptionMenuPopup::openColumn(COptionMenu* menu, const CRect& anchor, bool below) {
  CFrame* frame = getFrame();
  const CCoord frameW = frame ? frame->size.width() : 0;
  const CCoord frameH = frame ? frame->size.height() : 0;
  // Wide enough for the longest entry, a check mark on the left and a sub-menu arrow on the right.
  CCoord w = 0;
  CDrawContext* measure = frame ? frame->getBackBuffer() : nullptr;
  if (measure) measure->setFont(root->getFont(), 0, root->getTxtFace());
  const long n = menu->getNbEntries();
  for (long i = 0; i < n; i++) {
    const CCoord tw = measure ? measure->getStringWidth(menu->getEntryText(i)) : 0;
    if (tw > w) w = tw;
  }
  w += 2 + 14 + 16;
  // A list in one run under or above its menu is at least as wide as the menu.
  const CCoord wide = below ? std::max(w, anchor.width()) : w;
  auto rowsIn = [&](CCoord height) {
    return height > 2 ? static_cast<long>((height - 2) / rowH) : 0L;
  };
  long rows = n;
  const CPoint full = listSize(n, wide, n, rows);
  long frameRows = rowsIn(frameH);
  if (frameRows < 1) frameRows = 1;
  CRect r;
  if (below) {
    const CCoord roomBelow = frameH - anchor.bottom, roomAbove = anchor.top;
    const long rowsBelow = rowsIn(roomBelow), rowsAbove = rowsIn(roomAbove);
    long sideUsed = n;
    const CPoint side = listSize(n, w, frameRows, sideUsed);
    if (full.v <= roomBelow || full.v <= roomAbove) w = wide;
    if (full.v <= roomBelow) {
      r = CRect(anchor.left, anchor.bottom, anchor.left + full.h, anchor.bottom + full.v);
    } else if (full.v <= roomAbove) {
      r = CRect(anchor.left, anchor.top - full.v, anchor.left + full.h, anchor.top);
    } else if (const CPoint runs = listSize(n, w, std::max(rowsBelow, rowsAbove), rows);
               std::max(rowsBelow, rowsAbove) > 0 && runs.h <= frameW) {
      const CCoord top = rowsBelow >= rowsAbove ? anchor.bottom : anchor.top - runs.v;
      r = CRect(anchor.left, top, anchor.left + runs.h, top + runs.v);
    } else {
      rows = sideUsed;
      CCoord top = anchor.top;
      if (top + side.v > frameH) top = frameH - side.v;
      if (anchor.right + side.h <= frameW || anchor.left - side.h < 0)
        r = CRect(anchor.right, top, anchor.right + side.h, top + side.v);
      else
        r = CRect(anchor.left - side.h, top, anchor.left, top + side.v);
    }
  } else {
    // Beside the entry that opens it: to the right, or to the left when there is no room.
    const CPoint sz = listSize(n, w, frameRows, rows);
    r = CRect(anchor.right - 1, anchor.top - 1, anchor.right - 1 + sz.h, anchor.top - 1 + sz.v);
    if (r.right > frameW && anchor.left + 1 - sz.h >= 0) r.moveTo(anchor.left + 1 - sz.h, r.top);
  }
  const CCoord lw = r.width(), lh = r.height();
  if (r.right > frameW) r.moveTo(frameW - lw, r.top);
  if (r.bottom > frameH) r.moveTo(r.left, frameH - lh);
  if (r.left < 0) r.moveTo(0, r.top);
  if (r.top < 0) r.moveTo(r.left, 0);
  columns.push_back(Column{menu, r, -1, rows, w - 2});
  updateSize();
}

void COptionMenuPopup::updateSize() {
  CRect u;
  for (const Column& c : columns) u.unite(c.rect);
  size = u;
  mouseableArea = u;
}

bool COptionMenuPopup::entryAt(const CPoint& where, long& column, long& index) const {
  for (long c = getColumnCount() - 1; c >= 0; c--) {
    const Column& col = columns[static_cast<size_t>(c)];
    if (!col.rect.pointInside(where)) continue;
    column = c;
    const CCoord x = where.h - col.rect.left - 1, y = where.v - col.rect.top - 1;
    const long row = y >= 0 ? static_cast<long>(y / rowH) : -1;
    const long run = x >= 0 ? static_cast<long>(x / col.entryWidth) : -1;
    index = (row >= 0 && row < col.rowsPerRun && run >= 0) ? run * col.rowsPerRun + row : -1;
    if (index >= col.menu->getNbEntries()) index = -1;
    return true;
  }
  return false;
}

void COptionMenuPopup::hover(const CPoint& where) {
  long c = -1, i = -1;
  if (!entryAt(where, c, i)) return;
  previousSize = size;
  Column& col = columns[static_cast<size_t>(c)];
  bool layoutChanged = false;
  const bool same = col.highlighted == i;
  col.highlighted = (i >= 0 && !col.menu->isSeparator(i)) ? i : -1;
  COptionMenu* sub = col.highlighted >= 0 ? col.menu->getSubMenu(col.highlighted) : nullptr;
  // Columns beyond this one stay only when they show the sub-menu of the entry under the mouse.
  const size_t keep = static_cast<size_t>(c) + 1;
  const bool subShown = columns.size() > keep && columns[keep].menu == sub && same;
  if (!subShown && columns.size() > keep) {
    columns.resize(keep);
    layoutChanged = true;
  }
  if (sub && !subShown && sub->getNbEntries() > 0) {
    openColumn(sub, entryRect(c, col.highlighted), false);
    layoutChanged = true;
  }
  if (layoutChanged) updateSize();
  refresh(layoutChanged);
}

void COptionMenuPopup::refresh(bool layoutChanged) {
  CFrame* frame = getFrame();
  if (!frame) return;
  // A column that went away leaves pixels that only a full redraw restores.
  if (layoutChanged) {
    clearUncoveredArea(frame, previousSize);
    frame->draw();
  }
  else frame->drawView(this);
}

void COptionMenuPopup::draw(CDrawContext* pContext) {
  if (!pContext) return;
  pContext->setFont(root->getFont(), 0, root->getTxtFace());
  for (long c = 0; c < getColumnCount(); c++) {
    const Column& col = columns[static_cast<size_t>(c)];
    const CRect& r = col.rect;
    pContext->setFillColor(kPopupBack);
    pContext->fillRect(r);
    pContext->setFrameColor(kPopupBorder);
    pContext->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
    const long current = col.menu->currentIndex();
    for (long i = 0; i < col.menu->getNbEntries(); i++) {
      const CRect e = entryRect(c, i);
      if (col.menu->isSeparator(i)) {
        pContext->setFrameColor(kPopupSeparator);
        const CCoord y = (e.top + e.bottom) / 2;
        pContext->moveTo(CPoint(e.left + 2, y));
        pContext->lineTo(CPoint(e.right - 3, y));
        continue;
      }
      const bool lit = i == col.highlighted;
      if (lit) {
        pContext->setFillColor(kPopupHighlight);
        pContext->fillRect(e);
      }
      const CColor ink = lit ? kPopupHighlightText : kPopupText;
      // The current entry (or a checked one) gets a mark on the left.
      if (i == current || col.menu->isCheckEntry(i)) {
        pContext->setFillColor(ink);
        const CCoord y = (e.top + e.bottom) / 2;
        pContext->fillRect(CRect(e.left + 4, y - 2, e.left + 9, y + 3));
      }
      pContext->setFontColor(ink);
      pContext->drawString(col.menu->getEntryText(i),
                           CRect(e.left + 14, e.top, e.right - 16, e.bottom), false, kLeftText);
      // A sub-menu entry gets an arrow on the right.
      if (col.menu->getSubMenu(i)) {
        pContext->setFrameColor(ink);
        const CCoord y = (e.top + e.bottom) / 2, x = e.right - 10;
        for (CCoord d = 0; d <= 3; d++) {
          pContext->moveTo(CPoint(x + d, y - 3 + d));
          pContext->lineTo(CPoint(x + d, y + 3 - d));
        }
      }
    }
  }
}

void COptionMenuPopup::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) {
    // Any other button closes the list.
    if (root) root->closePopup();
    return;
  }
  track(pContext, where, false);
}

void COptionMenuPopup::track(CDrawContext* pContext, CPoint where, bool opening) {
  // The list may be taken out of the frame on the way (a choice closes it): it stays alive until
  // this call ends.
  remember();
  // p ends as the last place seen with the button held: the press itself when the release came
  // before the press was handled (a quick click in a window).
  CPoint p = where;
  bool moved = false;
  trackMouse(pContext, where, kLButton, [&](const CPoint& at, long) {
    p = at;
    if (p != where) moved = true;
    hover(p);
  });
  long c = -1, i = -1;
  const bool inside = entryAt(p, c, i);
  COptionMenu* menu = inside ? getColumnMenu(c) : nullptr;
  if (!root) {
    // The menu went away meanwhile.
  } else if (!inside) {
    // Outside the list: the opening click leaves it open (unless it was dragged off), any other
    // press closes it.
    if (!opening || moved) {
      CRect menuRect;
      root->getViewSize(menuRect);
      if (!(opening && menuRect.pointInside(p))) root->closePopup();
    }
  } else if (opening && !moved) {
    // Only a list squeezed into a frame too small to keep it off its menu lies under the opening
    // press: that press never chooses.
  } else if (i >= 0 && menu && !menu->isSeparator(i) && !menu->getSubMenu(i)) {
    root->choose(pContext, menu, i);
  } else {
    hover(p);  // a sub-menu entry, a separator or the border: the list stays open
  }
  forget();
}

bool COptionMenuPopup::removed(CView* parent) {
  if (root) root->popupGone();
  root = nullptr;
  return CView::removed(parent);
}

}  // namespace VSTGUI
