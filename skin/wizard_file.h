// Wizard files: named presets that set a group of the effect's parameters at once, read for the
// skin's wizard menus from XML files beside the plug-in module.
//
//   <settings>
//     <PRESET name="Half swing">
//       <SET param="2" value="0.5"/> <SET param="P_MIX" value="1"/>
//     </PRESET>
//   </settings>
//
// Element and attribute names are matched in any letter case; other elements are passed over.
// param and value are expressions over the skin's constants; within one PRESET or SET the last
// of a repeated attribute counts.
#pragma once

#include <cstdint>

#include "base/expression.h"
#include "base/growable_array.h"
#include "skin/xml_gui_editor.h"

struct XmlNode;
namespace VSTGUI {
class COptionMenu;
}

// The path of the wizard file named source, in the folder of the plug-in module, into path
// (kMaxPath characters). source must stay inside that folder: an empty or absolute name, or one
// with a ".." component, is refused, as is a path that would not fit. False when refused.
bool wizardFilePath(const char* source, char* path);
// Whether the file at path (a wizardFilePath) lies, with every symbolic link resolved, inside
// the module's folder (also resolved, so a module folder reached through a link works). A link
// out of it counts as a missing file.
bool wizardFileIsInside(const char* path);

// Reads the presets of the document whose root is settings: one entry of menu per PRESET, in
// document order, and one record per SET that names a parameter, appended to entries with the
// wizard number given. False after the first problem, which has been shown as a message (the
// entries and records of the presets before it stay); the document's root is not checked here.
//
// A param that evaluates to something that is no number sets nothing; a value that is no number
// is taken as 0.5, a SET's default, and one beyond the float range as the nearest float. Presets
// past the 32768th (the preset numbers are 16-bit) are passed over.
bool readWizardPresets(const XmlNode* settings, int16_t wizardNumber, SymbolTable& constants,
                       VSTGUI::COptionMenu& menu, GrowableArray<WizardEntry>& entries);
