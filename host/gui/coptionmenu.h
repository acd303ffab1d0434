// An option menu: a display showing its current entry, whose value is the index of that entry. A
// click opens a popup list inside the frame, drawn by the toolkit as the frame's modal view, so
// that it works the same in a real window and without one:
// - press on the menu, move onto an entry and release there: the entry is chosen;
// - or click the menu (the list stays open) and then click an entry;
// - an entry that holds a sub-menu opens it as a further column when the mouse is pressed on it;
// - a click outside the list closes it without a choice.
// Choosing sets the value of the menu that holds the entry (this one or a sub-menu) to the entry's
// index and tells that menu's listener (a sub-menu without a listener of its own tells this
// menu's); getLastItemMenu says which menu and entry it was. An entry "-" is a separator.
#pragma once

#include <string>
#include <vector>

#include "host/gui/cparamdisplay.h"

namespace VSTGUI {

class COptionMenuPopup;

class COptionMenu : public CParamDisplay {
 public:
  // Entry texts keep at most this many characters.
  static constexpr size_t kMaxEntryLength = 255;

  COptionMenu(const CRect& size, CControlListener* listener, long tag,
              CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, const long style = 0);
  ~COptionMenu() override;

  // Adds an entry at index, or at the end when index is negative or beyond the last entry.
  virtual bool addEntry(const char* txt, long index = -1);
  bool appendEntry(const char* txt) { return addEntry(txt, -1); }
  // Adds an entry that opens subMenu; the menu keeps a reference to it (drop your own with forget).
  virtual bool addEntry(COptionMenu* subMenu, const char* txt);
  virtual bool removeEntry(long index);
  virtual bool removeAllEntry();
  long getNbEntries() const { return static_cast<long>(entries.size()); }
  // Copies the entry's text into txt (256 characters); false for an index outside the entries.
  bool getEntry(long index, char* txt) const;
  // The entry's text, or null.
  const char* getEntryText(long index) const;
  bool setEntry(long index, const char* txt);
  COptionMenu* getSubMenu(long index) const;
  bool isSeparator(long index) const;
  virtual bool checkEntry(long index, bool checked);
  bool isCheckEntry(long index) const;

  // The current entry's index (the value; -1 when it names no entry) and, when txt is given, its
  // text.
  long getCurrent(char* txt = nullptr) const;
  long currentIndex() const;
  bool setCurrent(long index);
  // The menu and entry of the last choice (null before any).
  COptionMenu* getLastItemMenu(long& idxInMenu) const {
    idxInMenu = lastResult;
    return lastMenu;
  }

  void draw(CDrawContext* pContext) override;
  void mouse(CDrawContext* pContext, CPoint& where, long buttons = -1) override;
  bool removed(CView* parent) override;

  // The popup, while it is open (it belongs to the frame).
  COptionMenuPopup* getPopup() const { return popup; }
  bool isPopupOpen() const { return popup != nullptr; }
  // Opens the popup in the frame; false without a frame, without entries or when another modal
  // view is up.
  bool openPopup();
  void closePopup();
  // What a choice in the popup does: closes it, sets menu's value to index and tells the listener.
  void choose(CDrawContext* pContext, COptionMenu* menu, long index);

 protected:
  struct Entry {
    std::string text;
    COptionMenu* subMenu;
    bool checked;
  };
  friend class COptionMenuPopup;
  void popupGone() { popup = nullptr; }

  std::vector<Entry> entries;
  CBitmap* bgWhenClick = nullptr;
  COptionMenuPopup* popup = nullptr;
  COptionMenu* lastMenu = nullptr;
  long lastResult = -1;
};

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
