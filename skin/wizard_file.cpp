/*
 * Locates a wizard file beside the plug-in module and turns its parsed document into menu entries
 * and flat parameter records. wizardFilePath builds the path from the name alone, and
 * wizardFileIsInside then checks where that path really leads. readWizardPresets walks the PRESET
 * elements and hands each SET to readSet, which appends to the shared entries. The symbol table is
 * shared as well, so an assignment in one expression is seen by the later ones.
 */
#include "skin/wizard_file.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/expression.h"
#include "base/paths.h"
#include "base/xml_reader.h"
#include "host/gui/coptionmenu.h"
#include "host/platform/message_box.h"
#include "host/platform/platform_paths.h"
#include "host/platform/real_path.h"
#include "skin/same_name.h"
#include "skin/skin_context.h"
#include "skin/skin_values.h"

namespace {

// Numbers run from 0 to 32767, so the cast to int16_t in readWizardPresets keeps its value.
constexpr int kMaxPresets = INT16_MAX + 1;

// The last attribute called name (any letter case), or null; an attribute written without a
// value gives the empty text.
const XmlAttribute* lastAttribute(const XmlNode* node, const char* name) {
  const XmlAttribute* last = nullptr;
  for (const XmlAttribute* a = node->attributes; a; a = a->next)
    if (sameName(a->name, name)) last = a;
  return last;
}

const char* textOf(const XmlAttribute* a) { return a->value ? a->value : ""; }

bool evaluate(SymbolTable& constants, const char* text, double& out) {
  int position = 0;
  return evaluateStatement(constants, text, position, out);
}

// NaN is caught first because it would pass both comparisons. Infinity becomes FLT_MAX, as does
// 1e40, whose direct conversion to float would be undefined.
float asFloat(double value) {
  if (std::isnan(value)) return 0.5f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// One SET: its record, unless it names no parameter. False after a message.
bool readSet(const XmlNode* set, int16_t wizardNumber, int16_t presetNumber, SymbolTable& constants,
             GrowableArray<WizardEntry>& entries) {
  double param = -1, value = 0.5;
  // Repeated attributes are evaluated in document order, each overwriting the one before, so an
  // earlier one that does not evaluate still stops the read.
  for (const XmlAttribute* a = set->attributes; a; a = a->next) {
    if (sameName(a->name, "param") && !evaluate(constants, textOf(a), param)) {
      showMessage("Error evaluating wizard parameter", textOf(a));
      return false;
    }
    if (sameName(a->name, "value") && !evaluate(constants, textOf(a), value)) {
      showMessage("Error evaluating wizard value", textOf(a));
      return false;
    }
  }
  // -1 is the starting value, so a SET without a param ends here, as does one whose param
  // evaluates to -1.
  if (param == -1 || std::isnan(param)) return true;
  const WizardEntry entry = {wizardNumber, presetNumber, static_cast<int32_t>(skinWhole(param)),
                             asFloat(value)};
  entries.append(entry);
  return true;
}

}  // namespace

namespace {

// The folder of the plug-in module, with a trailing separator, into folder (kMaxPath bytes).
bool moduleFolder(char* folder) {
  if (!ownModulePath(folder, kMaxPath)) return false;
  char* lastSeparator = std::strrchr(folder, kPathSeparator);
  if (!lastSeparator) return false;
  // Cuts the file name off after the separator: "/a/b.so" becomes "/a/".
  lastSeparator[1] = '\0';
  return true;
}

}  // namespace

bool wizardFilePath(const char* source, char* path) {
  path[0] = '\0';
  if (!isSkinRelativeName(source)) return false;
  char folder[kMaxPath];
  return moduleFolder(folder) && joinPath(path, folder, source, nullptr);
}

bool wizardFileIsInside(const char* path) {
  char folder[kMaxPath];
  return moduleFolder(folder) && resolvesInside(path, folder);
}

bool readWizardPresets(const XmlNode* settings, int16_t wizardNumber, SymbolTable& constants,
                       VSTGUI::COptionMenu& menu, GrowableArray<WizardEntry>& entries) {
  int presetNumber = 0;
  for (const XmlNode* preset = settings->children; preset; preset = preset->next) {
    if (!sameName(preset->name, "PRESET")) continue;
    if (presetNumber >= kMaxPresets) break;
    const XmlAttribute* name = lastAttribute(preset, "name");
    if (!name) {
      showMessage("Skin error", "Missing wizard preset name");
      return false;
    }
    // The entry goes in before the SETs are read, so it stays in the menu when one of them fails.
    menu.addEntry(textOf(name));
    for (const XmlNode* set = preset->children; set; set = set->next)
      if (sameName(set->name, "SET") &&
          !readSet(set, wizardNumber, static_cast<int16_t>(presetNumber), constants, entries))
        return false;
    // valueChanged compares this number with the menu's value, so it must advance with the
    // entries, even for a preset without a SET.
    presetNumber++;
  }
  return true;
}
