// The control factory's inner pieces, shared by its source files: the attribute reader that every
// element reads through, and the creators of the elements (one small function each).
#pragma once

#include <cstdint>

#include "skin/skin_context.h"
#include "skin/skin_values.h"
#include "skin/skin_target.h"

namespace VSTGUI {
class CView;
class CControl;
class CKnob;
class CParamDisplay;
class CSlider;
}  // namespace VSTGUI

// Reads the attributes of one element under its object name. Every message about a missing or
// unusable attribute comes from here, in the words the skin author sees for every element.
class ElementReader {
 public:
  ElementReader(const char* objectName, SkinAttributes& attributes, SkinContext& context)
      : object(objectName), attributes(attributes), context(context) {}

  // A required number; false (after the message) when it is missing or does not evaluate.
  bool number(const char* name, double& out);
  // An optional number: def when missing. When it does not evaluate the message is shown and,
  // with errorEnds, false ends the element; otherwise out is def.
  bool optionalNumber(const char* name, double& out, double def, bool errorEnds);
  // The required id: a negative id would reach the effect as a parameter index, so it is
  // refused with "Invalid value of tag id for object %s".
  bool id(double& out);
  // x, y, w and h, all required, in that order.
  bool area(double& x, double& y, double& w, double& h);
  // A required text (out holds 256 characters); false after the message when missing.
  bool text(const char* name, char* out);
  // An optional text; false when missing (no message).
  bool optionalText(const char* name, char* out);
  // Reports "Invalid value of tag %s for object %s" (caption "Skin Error"); returns false.
  bool invalid(const char* name);

  const char* object;
  SkinAttributes& attributes;
  SkinContext& context;
};

// The creators, with the target they build into. Each returns the element's status: 0 after an
// error, non-zero otherwise.
struct SkinBuild {
  SkinTarget& target;
  ElementReader& in;

  using Creator = int32_t (*)(SkinBuild&);
  // The factory: the element's creator by name (any letter case), or -1 for a name it does not
  // handle.
  static int32_t create(SkinTarget& target, const char* name, SkinAttributes& attributes,
                        SkinContext& context);

  // Elements that feed values or build the frame (factory_frame.cpp).
  static int32_t let(SkinBuild& b);
  static int32_t constants(SkinBuild& b);
  static int32_t background(SkinBuild& b);
  static int32_t update(SkinBuild& b);
  // Controls drawn from bitmaps (factory_controls.cpp).
  static int32_t slider(SkinBuild& b);
  static int32_t knob(SkinBuild& b);
  static int32_t onOff(SkinBuild& b);
  static int32_t verticalSwitch(SkinBuild& b);
  static int32_t horizontalSwitch(SkinBuild& b);
  static int32_t kick(SkinBuild& b);
  static int32_t about(SkinBuild& b);
  static int32_t vuMeter(SkinBuild& b);
  // Displays and menus (factory_displays.cpp).
  static int32_t autoDisplay(SkinBuild& b);
  static int32_t display(SkinBuild& b);
  static int32_t anyDisplay(SkinBuild& b);
  static int32_t optionMenu(SkinBuild& b);
  static int32_t skinSelector(SkinBuild& b);
  static int32_t displayVMouse(SkinBuild& b);
  // The wizard menu (factory_wizard.cpp).
  static int32_t wizard(SkinBuild& b);

  // ---- Shared steps.
  // Controls need the frame that the background element makes. Without one the element is
  // skipped; the first such element of a load reports "Missing background for object %s".
  bool needFrame();
  // The bitmap named by an optional text attribute, or fallback when it is absent.
  VSTGUI::CBitmap* optionalBitmap(const char* name, VSTGUI::CBitmap* fallback);
  // The bitmap named by a required text attribute; null after the message.
  VSTGUI::CBitmap* requiredBitmap(const char* name);
  // add to frame; initial value (the effect's value for a parameter id); default value.
  void addToFrame(VSTGUI::CView* view);
  void initialValue(VSTGUI::CControl* control);
  // The finishing steps of a control that takes a value: added to the frame, its initial value
  // and the skin's default value (sliders and knobs then take their fine step).
  void placeValueControl(VSTGUI::CControl* control);
  // The transparency switch: an optional text whose first character y, Y or 1 turns it on and
  // any other turns it off.
  void transparencySwitch(VSTGUI::CView* view);
  // The attributes several elements share (skin_style.cpp): the skin's default value of a
  // control, the fine step of a slider or knob, the font, alignment, colours and transparency
  // of a display.
  void defaultValue(VSTGUI::CControl* control);
  void fineStep(VSTGUI::CSlider* slider);
  void fineStep(VSTGUI::CKnob* knob);
  void displayStyle(VSTGUI::CParamDisplay* display);
  // The listener of the controls it builds.
  VSTGUI::CControlListener* listener() { return target.controlListener(); }
};
