// The attributes several elements share: the default value, the fine step and the display style.
#include <cstdio>

#include "host/gui/cknob.h"
#include "host/gui/cparamdisplay.h"
#include "host/gui/cslider.h"
#include "host/platform/message_box.h"
#include "skin/skin_values.h"
#include "skin/skin_build.h"

using namespace VSTGUI;

void SkinBuild::defaultValue(CControl* control) {
  double value = 0.5;
  if (getSkinValue(in.object, "default", in.attributes, true, value, in.context) != kSkinValueFound)
    value = 0.5;
  control->setDefaultValue(static_cast<float>(value));
}

// Without finestep the toolkit's own zoom factor stays (10 for sliders, 1.5 for knobs).
void SkinBuild::fineStep(CSlider* slider) {
  double value = 0;
  if (getSkinValue(in.object, "finestep", in.attributes, true, value, in.context) == kSkinValueFound)
    slider->setZoomFactor(static_cast<float>(value));
}

void SkinBuild::fineStep(CKnob* knob) {
  double value = 0;
  if (getSkinValue(in.object, "finestep", in.attributes, true, value, in.context) == kSkinValueFound)
    knob->setZoomFactor(static_cast<float>(value));
}

// Every attribute is optional; one that does not evaluate is reported and skipped. A colour that
// does not begin with a hexadecimal digit is reported as a value that does not evaluate.
void SkinBuild::displayStyle(CParamDisplay* display) {
  const char* const objectName = in.object;
  SkinAttributes& attributes = in.attributes;
  SkinContext& context = in.context;
  double value = 0;
  if (getSkinValue(objectName, "font", attributes, true, value, context) == kSkinValueFound) {
    const long font = skinWhole(value);
    display->setFont(static_cast<CFont>(font >= 0 && font < kNumStandardFonts ? font : 0));
  }
  if (getSkinValue(objectName, "halign", attributes, true, value, context) == kSkinValueFound) {
    const long align = skinWhole(value);
    display->setHoriAlign(static_cast<CHoriTxtAlign>(align >= 0 && align <= 2 ? align : 0));
  }
  if (getSkinValue(objectName, "txtface", attributes, true, value, context) == kSkinValueFound)
    display->setTxtFace(skinWhole(value));
  // Its presence alone counts: the display shows the part of the skin background it covers.
  if (attributes.find("transparent")) {
    display->setBackground(target.skinBackground);
    display->setBackOffset(CPoint(display->size.left, display->size.top));
  }

  static const struct {
    const char* name;
    void (CParamDisplay::*set)(CColor);
  } kColours[] = {{"fontcolor", &CParamDisplay::setFontColor},
                  {"backcolor", &CParamDisplay::setBackColor},
                  {"framecolor", &CParamDisplay::setFrameColor},
                  {"shadowcolor", &CParamDisplay::setShadowColor}};
  for (const auto& c : kColours) {
    char text[256];
    if (getSkinValue(objectName, c.name, attributes, true, text, context) != kSkinValueFound)
      continue;
    CColor colour;
    if (parseSkinColour(text, colour)) {
      (display->*c.set)(colour);
    } else {
      char message[264];
      std::snprintf(message, sizeof message, "Error calculating value of tag %s for object %s",
                    c.name, objectName);
      showMessage("Skin Error", message);
    }
  }
}
