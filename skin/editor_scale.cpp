/*
 * Parses the scale as strict text, where 0 means unusable, so that readEditorScale can move on to
 * its next source.
 */
#include "skin/editor_scale.h"

#include <cstdlib>

#include "base/settings.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int parseEditorScale(const char* text) {
  // getenv gives null for an unset variable.
  if (!text) return 0;
  while (isSpace(*text)) ++text;
  const char digit = *text;
  if (digit != '1' && digit != '2') return 0;
  // Only blanks may follow the digit: "12" gives 0.
  for (++text; *text; ++text)
    if (!isSpace(*text)) return 0;
  return digit - '0';
}

int readEditorScale() {
  char value[kSettingSize] = {};
  if (readSetting("scale", value))
    if (const int scale = parseEditorScale(value)) return scale;
  if (const int scale = parseEditorScale(std::getenv("GDK_SCALE"))) return scale;
  return 1;
}
