// The skins that ship, each laid out in code: the default skin "skin" and the compact one.
#pragma once

#include <string>
#include <vector>

#include "tools/tm1-skin-gen/skin_maker.h"

namespace skingen {

struct ShippedSkin {
  std::string folder;  // the skin's folder name, its name in the skin selector
  SkinMaker (*make)();
};
const std::vector<ShippedSkin>& shippedSkins();

SkinMaker makeDefaultSkin();
SkinMaker makeCompactSkin();

// Shared by both: the lane operations in the order of their numbers (6 repeats 5 and is shown as
// a separator), the parameter
// texts of the snap menu, the pattern letters.
const std::vector<std::string>& laneOperationNames();
const std::vector<std::string>& snapNames();
std::vector<std::string> patternLetters();
// The about picture: name, what it does, vendor, version and how to close it.
Canvas aboutPicture(const Theme& theme, int width, int height);
// The product name as a logo, left-aligned in r.
void logo(Canvas& c, const Theme& theme, const CRect& r, int size);

}  // namespace skingen
