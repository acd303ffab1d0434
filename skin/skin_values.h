// Reading skin attributes: the one access function every element uses, the constants list, and
// the colour notation. The shared attributes (default value, fine step, display style) are
// operations of the editor (xml_gui_editor.h).
#pragma once

#include <cstdint>

#include "base/expression.h"
#include "skin/skin_context.h"

namespace VSTGUI {
struct CColor;
}

// Result of getSkinValue.
enum SkinValueResult : int32_t {
  kSkinValueMissing = -1,  // an optional attribute is not there (no message, out untouched)
  kSkinValueFailed = 0,    // required and missing, or not evaluable (the message has been shown)
  kSkinValueFound = 1,
};

// Text form: copies the attribute's value into out (at least 256 characters). objectName names
// the element in the "Missing tag %s for object %s" message (caption "Skin Error").
int32_t getSkinValue(const char* objectName, const char* attributeName,
                     const SkinAttributes& attributes, bool optional, char* out,
                     SkinContext& context);
// Number form: evaluates the value as an expression over the load's constants (an assignment
// defines or changes a constant); a value that does not evaluate shows "Error calculating value
// of tag %s for object %s".
int32_t getSkinValue(const char* objectName, const char* attributeName,
                     const SkinAttributes& attributes, bool optional, double& out,
                     SkinContext& context);

// Defines the constants of a CONSTANTS list: items separated by commas and line breaks; an item
// with '=' is evaluated as written, a bare name becomes "name = counter + 1" (the counter being
// the last item's value). An item that does not evaluate shows "Expression parser error"
// (caption "Constants") and the list goes on. Items longer than kMaxConstantItem characters,
// and bare names whose assignment would pass kMaxConstantAssignment characters, are reported the
// same way and skipped. Once the table holds kMaxSymbols names the rest of the list is left out,
// reported once ("More than 16384 constants: the rest of the list is left out", caption
// "Skin Error").
void defineConstants(const char* text, SymbolTable& constants);
constexpr int kMaxConstantItem = 255;
constexpr int kMaxConstantAssignment = 127;

// A colour written as hexadecimal RRGGBB (an optional 0x, letters in either case; fewer digits
// fill from blue upward, bits above 23 are ignored). False for a text that does not begin with
// a hexadecimal digit (after the 0x).
bool parseSkinColour(const char* text, VSTGUI::CColor& colour);

// A skin number as a whole number of pixels or an id: truncated toward zero, and kept within
// +-kMaxSkinWhole so that a value that is out of range, infinite or not a number (a division by
// zero in an expression) can never overflow; not a number gives 0.
constexpr double kMaxSkinWhole = 1e7;
long skinWhole(double value);
