// The option menu: its entries, the current one, its display, and opening and closing its popup
// list (coptionmenupopup.cpp), whose choice it hands to the listener.
#include "host/gui/coptionmenu.h"

#include <algorithm>
#include <cstring>

#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"
#include "host/gui/coptionmenupopup.h"

namespace VSTGUI {

namespace {

// Null text becomes an empty string, and longer text keeps its first 255 characters, so an entry
// plus its terminator fits the 256-character buffer that getEntry fills.
std::string cut(const char* txt) {
  std::string s(txt ? txt : "");
  if (s.size() > COptionMenu::kMaxEntryLength) s.resize(COptionMenu::kMaxEntryLength);
  return s;
}

}  // namespace

// ---- COptionMenu

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, CBitmap* bgWhenClick, const long style)
    : CParamDisplay(size, background, style), bgWhenClick(bgWhenClick) {
  // The base constructor is given neither listener nor tag, so both are set here.
  setListener(listener);
  setTag(tag);
  if (bgWhenClick) bgWhenClick->remember();
}

COptionMenu::~COptionMenu() {
  removeAllEntry();
  if (bgWhenClick) bgWhenClick->forget();
}

// With three entries, index 1 inserts before the second one, while 3, -1 or 9 appends. The menu's
// value is left as it is.
bool COptionMenu::addEntry(const char* txt, long index) {
  Entry e{cut(txt), nullptr, false};
  if (index < 0 || index >= getNbEntries()) entries.push_back(e);
  else entries.insert(entries.begin() + index, e);
  setDirty();
  return true;
}

// A null sub-menu or the menu itself is refused. The reference taken here is given back by
// removeEntry or removeAllEntry, the latter also from the destructor.
bool COptionMenu::addEntry(COptionMenu* subMenu, const char* txt) {
  if (!subMenu || subMenu == this) return false;
  subMenu->remember();
  entries.push_back(Entry{cut(txt), subMenu, false});
  setDirty();
  return true;
}

// The popup closes first because its columns are laid out for the present number of entries. The
// sub-menu pointer is copied before erase destroys the entry holding it, and released last.
bool COptionMenu::removeEntry(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  if (popup) closePopup();
  COptionMenu* sub = entries[static_cast<size_t>(index)].subMenu;
  entries.erase(entries.begin() + index);
  if (sub) sub->forget();
  setDirty();
  return true;
}

// Swapping into a local list leaves this menu already empty while the sub-menus are released,
// which may delete them.
bool COptionMenu::removeAllEntry() {
  if (popup) closePopup();
  std::vector<Entry> old;
  old.swap(entries);
  for (Entry& e : old)
    if (e.subMenu) e.subMenu->forget();
  setDirty();
  return true;
}

bool COptionMenu::getEntry(long index, char* txt) const {
  const char* t = getEntryText(index);
  if (!t || !txt) return false;
  std::strncpy(txt, t, kMaxEntryLength);
  // strncpy writes no terminator when the text fills all 255 characters, so the last place of the
  // buffer is always set.
  txt[kMaxEntryLength] = 0;
  return true;
}

// The pointer leads into the entry's own string: use it before the entry is changed or entries are
// added or removed.
const char* COptionMenu::getEntryText(long index) const {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return entries[static_cast<size_t>(index)].text.c_str();
}

bool COptionMenu::setEntry(long index, const char* txt) {
  if (index < 0 || index >= getNbEntries()) return false;
  entries[static_cast<size_t>(index)].text = cut(txt);
  setDirty();
  return true;
}

COptionMenu* COptionMenu::getSubMenu(long index) const {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return entries[static_cast<size_t>(index)].subMenu;
}

// An entry "-" that opens a sub-menu is an ordinary entry, not a separator.
bool COptionMenu::isSeparator(long index) const {
  const char* t = getEntryText(index);
  return t && !getSubMenu(index) && std::strcmp(t, "-") == 0;
}

bool COptionMenu::checkEntry(long index, bool checked) {
  if (index < 0 || index >= getNbEntries()) return false;
  entries[static_cast<size_t>(index)].checked = checked;
  return true;
}

bool COptionMenu::isCheckEntry(long index) const {
  return index >= 0 && index < getNbEntries() && entries[static_cast<size_t>(index)].checked;
}

long COptionMenu::currentIndex() const {
  // Also a value that is not a number, or one far outside the entries, gives -1.
  if (!(value >= 0.f) || value >= static_cast<float>(getNbEntries())) return -1;
  // The fraction is dropped: with four entries 3.9 gives 3, while 4.0 has already given -1.
  // Checking the range first keeps the conversion to long defined.
  return static_cast<long>(value);
}

long COptionMenu::getCurrent(char* txt) const {
  const long index = currentIndex();
  if (txt) {
    // Cleared first, so that txt is an empty string when no entry is current.
    txt[0] = 0;
    getEntry(index, txt);
  }
  return index;
}

// Stores the value only; unlike choose, it neither marks the menu dirty nor tells a listener.
bool COptionMenu::setCurrent(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  value = static_cast<float>(index);
  return true;
}

void COptionMenu::draw(CDrawContext* pContext) {
  // While the list is open the pressed-looking background stands in for the usual one.
  CBitmap* normal = pBackground;
  if (popup && bgWhenClick) pBackground = bgWhenClick;
  const char* text = getEntryText(currentIndex());
  drawText(pContext, text ? text : "");
  // The swap lasts for this one drawing; the member must again hold the usual background
  // afterwards.
  pBackground = normal;
}

void COptionMenu::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  if (!bMouseEnabled || !pContext) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) return;
  if (popup) {
    closePopup();
    return;
  }
  if (!openPopup()) return;
  popup->track(pContext, where, true);  // the last thing done: a choice may delete this menu
}

bool COptionMenu::openPopup() {
  CFrame* frame = getFrame();
  if (popup || !frame || entries.empty()) return false;
  if (frame->getModalView()) return false;
  auto* p = new COptionMenuPopup(this, frame);
  // Set before the drawing below, since draw picks the pressed background by it.
  popup = p;
  frame->addView(p);
  frame->setModalView(p);
  setDirty();
  drawViewNow(this, frame->getBackBuffer());
  drawViewNow(p, frame->getBackBuffer());
  return true;
}

void COptionMenu::closePopup() {
  COptionMenuPopup* p = popup;
  if (!p) return;
  // Cleared before the removal, so a nested call returns at once. The area is copied because
  // removing the popup may delete it.
  popup = nullptr;
  CFrame* frame = p->getFrame();
  if (frame) {
    const CRect area = p->size;
    frame->removeView(p, true);
    clearUncoveredArea(frame, area);
    frame->draw();
  }
  setDirty();
}

bool COptionMenu::removed(CView* parent) {
  // The list goes with the menu; the frame is being changed, so nothing is redrawn.
  if (COptionMenuPopup* p = popup) {
    popup = nullptr;
    if (CFrame* frame = p->getFrame()) frame->removeView(p, true);
  }
  return CParamDisplay::removed(parent);
}

void COptionMenu::choose(CDrawContext* pContext, COptionMenu* menu, long index) {
  if (!menu || index < 0 || index >= menu->getNbEntries()) return;
  closePopup();
  lastMenu = menu;
  lastResult = index;
  // Choosing entry 2 of a sub-menu makes both menus report that sub-menu and 2, but only the
  // sub-menu's value changes.
  if (menu != this) {
    menu->lastMenu = menu;
    menu->lastResult = index;
  }
  menu->setValue(static_cast<float>(index));
  menu->setDirty();
  setDirty();
  CControlListener* l = menu->getListener() ? menu->getListener() : listener;
  // The listener may remove this menu from the frame, or close the frame: keep both menus alive
  // until it returns, and touch nothing afterwards.
  remember();
  menu->remember();
  if (l) {
    beginEdit();
    l->valueChanged(pContext, menu);
    // A listener that took this menu out of the frame leaves it unattached, and the edit is then
    // not ended here.
    if (isAttached()) endEdit();
  }
  menu->forget();
  // Comes last, as it may delete this menu; when menu is this one, two references were taken and
  // two are released.
  forget();
}

}  // namespace VSTGUI
