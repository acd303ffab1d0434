// The open list of an option menu (COptionMenu opens it): drawn by the toolkit as the frame's
// modal view, one column per open menu level, following the mouse until a choice or a click
// outside closes it.
#pragma once

#include <vector>

#include "host/gui/coptionmenu.h"

namespace VSTGUI {

// The open list of an option menu: one column per open menu level, in the frame as its modal view.
class COptionMenuPopup : public CView {
 public:
  COptionMenuPopup(COptionMenu* root, CFrame* frame);
  ~COptionMenuPopup() override;

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;
  // A modal list takes every click: one outside it closes it.
  bool hitTest(const CPoint& where, const long buttons = -1) override { return true; }
  bool removed(CView* parent) override;

  long getColumnCount() const { return static_cast<long>(columns.size()); }
  COptionMenu* getColumnMenu(long column) const;
  // The frame rectangle of an entry of an open column (empty when there is none).
  CRect entryRect(long column, long index) const;
  long getHighlighted(long column) const;
  CCoord rowHeight() const { return rowH; }

  // Follows a press until the release, as the frame hands it over. opening is true for the press
  // that opened the list: releasing it outside the entries leaves the list open.
  void track(CDrawContext* pContext, CPoint where, bool opening);

 private:
  // One open menu level. A list taller than the frame is laid out in several side-by-side runs of
  // rowsPerRun entries each (entry i in run i / rowsPerRun), each run entryWidth wide.
  struct Column {
    COptionMenu* menu;
    CRect rect;
    long highlighted;
    long rowsPerRun;
    CCoord entryWidth;
  };
  // The column and entry under where; false outside every column.
  bool entryAt(const CPoint& where, long& column, long& index) const;
  // Highlights the entry under where and opens or closes sub-menu columns to match.
  void hover(const CPoint& where);
  void openColumn(COptionMenu* menu, const CRect& anchor, bool below);
  // The size of a list of n entries, each w wide with its border, in runs of at most maxRows.
  CPoint listSize(long n, CCoord w, long maxRows, long& rows) const;
  void updateSize();
  void refresh(bool layoutChanged);

  COptionMenu* root;
  std::vector<Column> columns;
  CRect previousSize;
  CCoord rowH;
};

}  // namespace VSTGUI
