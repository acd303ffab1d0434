/*
 * Turns skin attribute text into strings, numbers, constants and colours. Both getSkinValue forms
 * fetch through attributeText, which settles the missing case; the number form then evaluates the
 * text against the symbol table in the context. defineConstants fills such a table one item at a
 * time through defineItem, carrying a counter from item to item. parseSkinColour uses no table and
 * reports failure by its result alone, without a message.
 */
#include "skin/skin_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/gui/cgeometry.h"
#include "host/platform/message_box.h"

namespace {

void reportTag(const char* format, const char* attributeName, const char* objectName) {
  char message[264];
  std::snprintf(message, sizeof message, format, attributeName, objectName);
  showMessage("Skin Error", message);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Evaluates one CONSTANTS item (not empty); false when it does not evaluate.
bool defineItem(const char* item, size_t length, SymbolTable& constants, double& counter) {
  char statement[kMaxConstantItem + 1];
  if (length > static_cast<size_t>(kMaxConstantItem)) return false;
  std::memcpy(statement, item, length);
  statement[length] = '\0';
  if (!std::strchr(statement, '=')) {
    // A bare name numbers itself on from the counter.
    char assignment[kMaxConstantAssignment + 1];
    // The counter starts at 0 and takes the result of each item that evaluates, so "A,B=10,C"
    // gives A 1, B 10 and C 11. After "B=2.5" a bare name gets 3, because 3.5 is truncated.
    const int written =
        std::snprintf(assignment, sizeof assignment, "%s = %ld", statement, skinWhole(counter + 1));
    if (written < 0 || written >= static_cast<int>(sizeof assignment)) return false;
    std::strcpy(statement, assignment);
  }
  int position = 0;
  double result = 0;
  if (!evaluateStatement(constants, statement, position, result)) return false;
  // A failed item returns before this step and uses up no number: the next bare name counts on
  // from the last item that evaluated.
  counter = result;
  return true;
}

// The attribute's text; nullptr when it is missing, with status kSkinValueMissing for an
// optional one and kSkinValueFailed (reported) for one the element needs.
const char* attributeText(const char* objectName, const char* attributeName,
                          const SkinAttributes& attributes, bool optional, int32_t& status) {
  const char* value = attributes.find(attributeName);
  if (value) return value;
  status = kSkinValueMissing;
  if (optional) return nullptr;
  reportTag("Missing tag %s for object %s", attributeName, objectName);
  status = kSkinValueFailed;
  return nullptr;
}

}  // namespace

int32_t getSkinValue(const char* objectName, const char* attributeName,
                     const SkinAttributes& attributes, bool optional, char* out,
                     SkinContext& context) {
  int32_t status;
  const char* value = attributeText(objectName, attributeName, attributes, optional, status);
  if (!value) return status;
  std::snprintf(out, 256, "%s", value);
  return kSkinValueFound;
}

int32_t getSkinValue(const char* objectName, const char* attributeName,
                     const SkinAttributes& attributes, bool optional, double& out,
                     SkinContext& context) {
  int32_t status;
  const char* value = attributeText(objectName, attributeName, attributes, optional, status);
  if (!value) return status;
  int position = 0;
  double result = 0;
  if (!evaluateStatement(context.constants, value, position, result)) {
    reportTag("Error calculating value of tag %s for object %s", attributeName, objectName);
    return kSkinValueFailed;
  }
  // Written only after the evaluation has succeeded, so a default the caller put in out survives a
  // missing or failing attribute.
  out = result;
  return kSkinValueFound;
}

void defineConstants(const char* text, SymbolTable& constants) {
  if (!text) return;
  double counter = 0;
  const char* p = text;
  // An empty item means p stands on a separator, which the second inner loop consumes, so every
  // pass moves forward and the loop ends.
  while (*p) {
    const char* start = p;
    while (*p && !isSeparator(*p)) ++p;
    const size_t length = static_cast<size_t>(p - start);
    // Separators, spaces and tabs after an item are passed over.
    while (*p && (isSeparator(*p) || *p == ' ' || *p == '\t')) ++p;
    // Tested before the item is evaluated, so in a full table even an item that would change an
    // existing constant is left out.
    if (length > 0 && constants.count() >= kMaxSymbols) {
      showMessage("Skin Error", "More than 16384 constants: the rest of the list is left out");
      return;
    }
    if (length > 0 && !defineItem(start, length, constants, counter))
      showMessage("Constants", "Expression parser error");
  }
}

bool parseSkinColour(const char* text, VSTGUI::CColor& colour) {
  if (!text) return false;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  if (hexDigit(*text) < 0) return false;
  uint32_t v = 0;
  // The mask keeps the last six digits: "12345678" gives 345678, and "FF" gives 0000FF, pure blue.
  // The first character that is no digit ends the number, and what follows is ignored.
  for (; hexDigit(*text) >= 0; ++text)
    v = ((v << 4) | static_cast<uint32_t>(hexDigit(*text))) & 0xffffffu;
  colour = VSTGUI::MakeCColor(static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v), 0);
  return true;
}

long skinWhole(double value) {
  // This test has to come first: comparisons with NaN are false, so it would pass both limits and
  // reach a cast that is undefined for it.
  if (std::isnan(value)) return 0;
  if (value > kMaxSkinWhole) value = kMaxSkinWhole;
  if (value < -kMaxSkinWhole) value = -kMaxSkinWhole;
  return static_cast<long>(value);
}
