/*
 * Supplies what the skin layouts have in common: the table that pairs each output folder with the
 * function that builds its skin, the label lists for the menus and pattern rows, and the logo and
 * about picture. The table holds functions, so listing the skins paints nothing until make is
 * called. The two menu lists and the table are static and returned by reference, while the pattern
 * letters are built anew on each call.
 */
#include "tools/tm1-skin-gen/skins.h"

using namespace VSTGUI;

namespace skingen {

const std::vector<ShippedSkin>& shippedSkins() {
  static const std::vector<ShippedSkin> skins = {{"skin", makeDefaultSkin},
                                                 {"compact", makeCompactSkin}};
  return skins;
}

// Both skins pass this list to control 2055, so the entries keep one order. The "-" is written as
// an ordinary entry and counts as a position.
const std::vector<std::string>& laneOperationNames() {
  static const std::vector<std::string> names = {
      "Copy",          "Paste",        "Invert",         "Hold and decay", "Smooth",
      "Rotate left",   "-",            "Reverse",        "Shuffle cells",  "Random steps",
      "Random decays", "Random glides", "Normalise"};
  return names;
}

const std::vector<std::string>& snapNames() {
  static const std::vector<std::string> names = {"OFF", "Pattern", "Quarter", "Octave"};
  return names;
}

// Gives 16 letters, which has to match the lamp count of 16 that the layouts pass for the row
// beneath.
std::vector<std::string> patternLetters() {
  std::vector<std::string> letters;
  for (char c = 'A'; c <= 'P'; c++) letters.push_back(std::string(1, c));
  return letters;
}

void logo(Canvas& c, const Theme& theme, const CRect& r, int size) {
  const TextStyle word{kSystemFont, size, kBoldFace, theme.text};
  const TextStyle one{kSystemFont, size, kBoldFace, theme.accent};
  // A text call takes one colour, so the word is measured first and the accented digit starts 2
  // pixels after it.
  const int w = Canvas::textWidth("TIDEMILL", word);
  c.text("TIDEMILL", CRect(r.left, r.top, r.left + w + 2, r.bottom), word, kLeftText);
  c.text("1", CRect(r.left + w + 2, r.top, r.right, r.bottom), one, kLeftText);
}

Canvas aboutPicture(const Theme& theme, int width, int height) {
  Canvas c(width, height, theme.background);
  c.field(CRect(0, 0, width, height), 0, theme.panel, theme.accent);
  logo(c, theme, CRect(24, 18, width - 24, 54), 30);
  auto line = [&](const std::string& s, int y, int size, CColor color, long face = 0) {
    c.text(s, CRect(24, y, width - 24, y + size + 8), TextStyle{kNormalFont, size, face, color},
           kLeftText);
  };
  line("Tempo-synchronised pattern gate", 58, 15, theme.text, kBoldFace);
  line("Vantrel - Ferro Quintal    version 1.0", 84, 13, theme.caption);
  line("Draw the gate in the lane: free, blocks, decays or curves.", 122, 13, theme.text);
  line("Shift ramps to the next value, Control starts from the last.", 142, 13, theme.text);
  line("MIDI notes 36 to 51 select patterns A to P.", 162, 13, theme.text);
  line("Chain patterns with NEXT; CHAIN links the next one you pick.", 182, 13, theme.text);
  // Placed from the bottom, unlike the lines above with their fixed y. At height 240 it starts at
  // 210, below the last line, which ends at 182 + 21 = 203.
  c.text("click to close", CRect(0, height - 30, width - 20, height - 10),
         TextStyle{kNormalFont, 12, kItalicFace, theme.caption}, kRightText);
  return c;
}

}  // namespace skingen
