// Displays and menus: autodisp, display, anydisp, optionmenu, skinselector and DispVMouse.

#include <cstring>

#include "base/xml_reader.h"
#include "controls/cdisplay.h"
#include "controls/cparamdisplaylink.h"
#include "host/gui/coptionmenu.h"
#include "host/platform/message_box.h"
#include "host/vst/audioeffect.h"
#include "skin/same_name.h"
#include "skin/skin_build.h"
#include "skin/skin_locator.h"

using namespace VSTGUI;

namespace {

long whole(double v) { return skinWhole(v); }

CRect areaRect(double x, double y, double w, double h) {
  return CRect(whole(x), whole(y), whole(x + w), whole(y + h));
}

// The entry index that shows parameter value p in a menu of count entries.
float entryIndexOf(float p, long count) {
  return static_cast<float>(whole(p * static_cast<double>(count - 1) + 0.5));
}

}  // namespace

int32_t SkinBuild::autoDisplay(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, id, style, link;
  if (!b.in.area(x, y, w, h) || !b.in.id(id) || !b.in.optionalNumber("style", style, 0, true) ||
      !b.in.number("link", link))
    return 0;
  if (whole(link) >= b.target.parameterCount()) {
    showMessage("Skin Error", "Error attempting to link a display to an invalid parameter id");
    return 0;
  }
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CParamDisplayLink* display = new CParamDisplayLink(
      b.target.skinEffect(), whole(link), areaRect(x, y, w, h), whole(id), background, whole(style));
  b.displayStyle(display);
  b.target.linkDisplays.append(display);
  b.addToFrame(display);
  return 1;
}

int32_t SkinBuild::display(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, id, style;
  if (!b.in.area(x, y, w, h) || !b.in.id(id) || !b.in.optionalNumber("style", style, 0, true))
    return 0;
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CDisplay* display = new CDisplay(areaRect(x, y, w, h), background, whole(style));
  b.displayStyle(display);
  display->setTag(whole(id));
  char text[256];
  if (b.in.optionalText("text", text)) display->setText(text);
  b.addToFrame(display);
  return 1;
}

// The hover display: idle fills it with the display text of the parameter under the mouse. A
// later anydisp takes the part over; the earlier one keeps its last text.
int32_t SkinBuild::anyDisplay(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, style;
  if (!b.in.area(x, y, w, h) || !b.in.optionalNumber("style", style, 0, true)) return 0;
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CDisplay* display = new CDisplay(areaRect(x, y, w, h), background, whole(style));
  b.displayStyle(display);
  display->setTag(SkinTarget::kHoverDisplayId);
  b.addToFrame(display);
  b.target.hoverDisplay = display;
  return 1;
}

// Entries come from the first child element "list" (its "entry" children, in document order; an
// entry without text is an empty entry, so that indices keep to the document). A menu with child
// elements but no list has no entries; one without child elements is filled by fillOptionMenu.
// Bound to a parameter, the menu's value is an entry index (a stepped control).
int32_t SkinBuild::optionMenu(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, id, style;
  if (!b.in.area(x, y, w, h) || !b.in.id(id) || !b.in.optionalNumber("style", style, 0, true))
    return 0;
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CBitmap* active = b.optionalBitmap("bitmap_bk_active", nullptr);
  const long tag = whole(id);
  COptionMenu* menu =
      new COptionMenu(areaRect(x, y, w, h), b.listener(), tag, background, active, whole(style));
  const XmlNode* element = b.in.attributes.element;
  if (element && element->children) {
    const XmlNode* list = element->children;
    while (list && !sameName(list->name, "list")) list = list->next;
    for (const XmlNode* e = list ? list->children : nullptr; e; e = e->next)
      if (sameName(e->name, "entry")) menu->addEntry(e->text ? e->text : "");
  } else {
    b.target.fillOptionMenu(menu, tag);
  }
  if (tag < b.target.parameterCount()) {
    b.target.steppedIds.append(static_cast<int32_t>(tag));
    const float p = b.target.skinEffect() ? b.target.skinEffect()->getParameter(tag) : 0.f;
    menu->setValue(entryIndexOf(p, menu->getNbEntries()));
  }
  b.displayStyle(menu);
  b.addToFrame(menu);
  return 1;
}

int32_t SkinBuild::skinSelector(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, style;
  if (!b.in.area(x, y, w, h) || !b.in.optionalNumber("style", style, 0, true)) return 0;
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CBitmap* active = b.optionalBitmap("bitmap_bk_active", nullptr);
  COptionMenu* menu =
      new COptionMenu(areaRect(x, y, w, h), b.listener(), SkinTarget::kSkinSelectorId, background,
                      active, whole(style));
  // The menu starts at the skin being built.
  long inUse = 0, entry = 0;
  for (const SkinName& skin : b.target.skinNames) {
    menu->addEntry(sameName(skin.name, kDefaultSkinName) ? kDefaultSkinTitle : skin.name);
    if (std::strcmp(skin.name, b.in.context.skinName) == 0) inUse = entry;
    entry++;
  }
  menu->setValue(static_cast<float>(inUse));
  b.displayStyle(menu);
  b.addToFrame(menu);
  return 1;
}

// A display dragged vertically; its sensitivity numbers are kept within 1 .. 5000 (a value
// between 0 and 1 passes and becomes 0, which the display treats as 1 for the divisor).
int32_t SkinBuild::displayVMouse(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, id, param, multiplier, divisor, style;
  if (!b.in.area(x, y, w, h) || !b.in.id(id) || !b.in.number("param", param)) return 0;
  b.in.optionalNumber("mmul", multiplier, 1, false);
  b.in.optionalNumber("mdiv", divisor, 200, false);
  if (!b.in.optionalNumber("style", style, 0, true)) return 0;
  auto limit = [](double v) { return v <= 0 ? 1.0 : (v >= 5000 ? 5000.0 : v); };
  multiplier = limit(multiplier);
  divisor = limit(divisor);
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CDisplayVMouse* display =
      new CDisplayVMouse(b.target.skinEffect(), areaRect(x, y, w, h), b.listener(), whole(id),
                         whole(style), whole(param), background, whole(multiplier), whole(divisor));
  b.displayStyle(display);
  b.addToFrame(display);
  b.target.linkDisplays.append(display);
  return 1;
}
