// The control factory: the skin's vocabulary as a table of element names and their creators, the
// attribute reader every creator reads through, and the steps the creators share.
#include <cstdio>

#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"
#include "host/platform/message_box.h"
#include "host/vst/audioeffect.h"
#include "skin/same_name.h"
#include "skin/skin_build.h"

using namespace VSTGUI;

namespace {

// A null create marks a name that is listed but builds nothing: create answers -1 for it.
struct ElementKind {
  const char* name;
  SkinBuild::Creator create;
};

// Matched in this order, ignoring letter case; BRK is ignored like a name that is not here.
const ElementKind kElements[] = {
    {"BRK", nullptr},
    {"let", SkinBuild::let},
    {"CONSTANTS", SkinBuild::constants},
    {"background", SkinBuild::background},
    {"update", SkinBuild::update},
    {"slider", SkinBuild::slider},
    {"knob", SkinBuild::knob},
    {"onoff", SkinBuild::onOff},
    {"autodisp", SkinBuild::autoDisplay},
    {"display", SkinBuild::display},
    {"anydisp", SkinBuild::anyDisplay},
    {"optionmenu", SkinBuild::optionMenu},
    {"skinselector", SkinBuild::skinSelector},
    {"vswitch", SkinBuild::verticalSwitch},
    {"hswitch", SkinBuild::horizontalSwitch},
    {"kick", SkinBuild::kick},
    {"about", SkinBuild::about},
    {"vumeter", SkinBuild::vuMeter},
    {"wizard", SkinBuild::wizard},
    {"DispVMouse", SkinBuild::displayVMouse},
};

// format must take two strings, the tag first and then the object; a text beyond 263 characters is
// cut.
void reportTag(const char* format, const char* tag, const char* object) {
  char message[264];
  std::snprintf(message, sizeof message, format, tag, object);
  showMessage("Skin Error", message);
}

}  // namespace

// Returns -1 for a null name, an unknown one or BRK; otherwise the creator's own result, where 0
// means the element was not built.
int32_t SkinBuild::create(SkinTarget& target, const char* name, SkinAttributes& attributes,
                          SkinContext& context) {
  if (!name) return -1;
  for (const ElementKind& kind : kElements) {
    if (!sameName(kind.name, name)) continue;
    if (!kind.create) return -1;
    // The messages of let name it "LET"; every other element goes by its name in the table.
    ElementReader in(kind.create == SkinBuild::let ? "LET" : kind.name, attributes, context);
    SkinBuild build{target, in};
    return kind.create(build);
  }
  return -1;
}

// ---- ElementReader

bool ElementReader::number(const char* name, double& out) {
  return getSkinValue(object, name, attributes, false, out, context) == kSkinValueFound;
}

// With errorEnds, a value that fails to evaluate returns false and leaves out unset, so the caller
// must stop. Without it the result is always true and out falls back to def, which is why slider
// can ignore the result for xoff.
bool ElementReader::optionalNumber(const char* name, double& out, double def, bool errorEnds) {
  double value = def;
  const int32_t found = getSkinValue(object, name, attributes, true, value, context);
  if (found == kSkinValueFailed) {
    if (errorEnds) return false;
    value = def;
  }
  out = found == kSkinValueFound ? value : def;
  return true;
}

// The sign is checked on the whole number, the form in which creators use the id as a tag; out
// keeps the value as read.
bool ElementReader::id(double& out) {
  if (!number("id", out)) return false;
  if (skinWhole(out) < 0) return invalid("id");
  return true;
}

// Stops at the first number that fails, so the later outputs may be unset when this returns false.
bool ElementReader::area(double& x, double& y, double& w, double& h) {
  return number("x", x) && number("y", y) && number("w", w) && number("h", h);
}

bool ElementReader::text(const char* name, char* out) {
  return getSkinValue(object, name, attributes, false, out, context) == kSkinValueFound;
}

// An absent attribute and a failed one both give false, so callers treat them alike.
bool ElementReader::optionalText(const char* name, char* out) {
  return getSkinValue(object, name, attributes, true, out, context) == kSkinValueFound;
}

// Always false, so a creator can return it directly as its 0, as buildSwitch does when entries is
// below 1.
bool ElementReader::invalid(const char* name) {
  reportTag("Invalid value of tag %s for object %s", name, object);
  return false;
}

// ---- Shared steps

bool SkinBuild::needFrame() {
  if (target.skinFrame()) return true;
  // The flag lives in the context, so a skin without a frame gives one message, not one for each
  // control.
  if (!in.context.missingFrameReported) {
    in.context.missingFrameReported = true;
    char message[264];
    std::snprintf(message, sizeof message, "Missing background for object %s", in.object);
    showMessage("Skin Error", message);
  }
  return false;
}

// The fallback serves only when the attribute gives no text; once a file is named, the result of
// getSkinBitmap stands.
CBitmap* SkinBuild::optionalBitmap(const char* name, CBitmap* fallback) {
  char file[256];
  return in.optionalText(name, file) ? in.context.getSkinBitmap(file) : fallback;
}

CBitmap* SkinBuild::requiredBitmap(const char* name) {
  char file[256];
  return in.text(name, file) ? in.context.getSkinBitmap(file) : nullptr;
}

// Dereferences the frame unchecked, so creators must pass needFrame first.
void SkinBuild::addToFrame(CView* view) { target.skinFrame()->addView(view); }

void SkinBuild::initialValue(CControl* control) {
  // The tag doubles as the parameter index: with 10 parameters, tags 0 to 9 are read and a control
  // tagged 10 keeps its value.
  const long id = control->getTag();
  if (id >= 0 && id < target.parameterCount() && target.skinEffect())
    control->setValue(target.skinEffect()->getParameter(static_cast<VstInt32>(id)));
}

// The control needs its tag before this call, because initialValue looks up the parameter by it.
void SkinBuild::placeValueControl(CControl* control) {
  addToFrame(control);
  initialValue(control);
  defaultValue(control);
}

// Without the attribute the view keeps its own setting; a text such as "no" switches transparency
// off.
void SkinBuild::transparencySwitch(CView* view) {
  char value[256];
  if (!in.optionalText("transparent", value)) return;
  view->setTransparency(value[0] == 'y' || value[0] == 'Y' || value[0] == '1');
}
