// The wizard element: an option menu of presets read from a wizard file beside the plug-in.

#include "base/xml_reader.h"
#include "host/gui/coptionmenu.h"
#include "host/platform/message_box.h"
#include "skin/readable_file.h"
#include "skin/same_name.h"
#include "skin/skin_build.h"
#include "skin/wizard_file.h"

using namespace VSTGUI;

namespace {

CRect areaRect(double x, double y, double w, double h) {
  return CRect(skinWhole(x), skinWhole(y), skinWhole(x + w), skinWhole(y + h));
}

// Ends a wizard element that failed after its menu was made: the menu goes, and so do the
// records it read (they are kept aside until the element succeeds), so that they can never apply
// to the next wizard menu, which takes the same number.
int32_t fail(COptionMenu* menu, XmlNode* document, const char* text) {
  if (text) showMessage("Skin error", text);
  menu->forget();
  freeXmlTree(document);
  return 0;
}

}  // namespace

// The menu gets the id 1000 + its number among the build's wizard menus and shows its first
// preset. Its records join the editor's only when the whole file was read.
int32_t SkinBuild::wizard(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, style;
  if (!b.in.area(x, y, w, h) || !b.in.optionalNumber("style", style, 0, true)) return 0;
  char source[256];
  if (!b.in.optionalText("source", source)) {
    showMessage("Skin error", "Source file for wizard not specified");
    return 0;
  }
  CBitmap* background = b.optionalBitmap("bitmap_bk", nullptr);
  CBitmap* active = b.optionalBitmap("bitmap_bk_active", nullptr);
  SkinTarget& target = b.target;
  COptionMenu* menu = new COptionMenu(areaRect(x, y, w, h), b.listener(),
                                      SkinTarget::kFirstWizardId + target.wizardCount, background,
                                      active, skinWhole(style));

  // A name that would leave the module's folder (also through a link), or whose path does not
  // fit, is a file that is not there.
  char path[kMaxPath];
  if (!wizardFilePath(source, path) || !isReadableFile(path) || !wizardFileIsInside(path))
    return fail(menu, nullptr, "Source file for wizard not found");
  XmlNode* document = parseXmlFile(path);
  if (!document) return fail(menu, nullptr, "Error reading wizard file");
  if (!sameName(document->name, "settings"))
    return fail(menu, document, "Missing <settings> tag in wizard file");

  GrowableArray<WizardEntry> read{32, 2, 0};  // doubling, as the editor's list
  // Wizard numbers are 16-bit; menus past that many are built but set nothing (only the first
  // four act anyway).
  const bool numbered = target.wizardCount <= INT16_MAX;
  if (!readWizardPresets(document, static_cast<int16_t>(numbered ? target.wizardCount : 0),
                         b.in.context.constants, *menu, read))
    return fail(menu, document, nullptr);
  freeXmlTree(document);
  if (numbered)
    for (const WizardEntry& entry : read) target.wizardEntries.append(entry);

  target.wizardCount++;
  b.displayStyle(menu);
  b.addToFrame(menu);
  return 1;
}
