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

}  // namespace VSTGUI
