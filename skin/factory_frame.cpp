// The elements that feed values or build the frame: let, CONSTANTS, background and update.
#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"
#include "skin/skin_build.h"

using namespace VSTGUI;

// lockids sets the lock switch; without it the switch toggles; a value that does not evaluate
// leaves it alone.
int32_t SkinBuild::let(SkinBuild& b) {
  double value = 0;
  const int32_t found =
      getSkinValue(b.in.object, "lockids", b.in.attributes, true, value, b.in.context);
  if (found == kSkinValueFailed) return 0;
  if (found == kSkinValueFound)
    b.target.lockSwitch = value;
  else
    b.target.lockSwitch = b.target.lockSwitch == 0 ? 1 : 0;
  return 1;
}

int32_t SkinBuild::constants(SkinBuild& b) {
  defineConstants(b.in.attributes.text, b.in.context.constants);
  return 1;
}

// The skin's background bitmap. At construction it gives the editor rectangle; in a full build it
// makes the frame. A later background element of the same build only changes the frame's
// picture (a second frame would orphan the first with every view in it), so the construction
// read takes its size from the first one too. A skin without a
// background element (or one without a file name) reports a rectangle of 0 x 0 and builds no
// frame, so its controls are skipped (SkinBuild::needFrame).
int32_t SkinBuild::background(SkinBuild& b) {
  char file[256];
  if (!b.in.optionalText("filename", file)) return 1;
  const bool first = !b.in.context.backgroundRead;
  b.in.context.backgroundRead = true;
  if (b.in.context.backgroundOnly) {
    // Only the size is wanted, and only the first background's: it comes from the file's
    // headers, nothing is decoded.
    if (!first) return 1;
    long width = 0, height = 0;
    b.in.context.getSkinBitmapSize(file, width, height);
    b.target.setWindowSize(static_cast<short>(width), static_cast<short>(height));
    return 1;
  }
  CBitmap* bitmap = b.in.context.getSkinBitmap(file);
  b.target.skinBackground = bitmap;
  const short width = static_cast<short>(bitmap->getWidth());
  const short height = static_cast<short>(bitmap->getHeight());
  CFrame* frame = b.target.openFrame(CRect(0, 0, width, height), b.in.context.parentWindow);
  if (!frame) {
    // The host's window keeps another size: this load stops, and the editor builds the skin the
    // window was made for.
    b.in.context.abandoned = true;
    b.target.skinBackground = nullptr;  // goes with this load's context
    return 1;
  }
  frame->setBackground(bitmap);
  return 1;
}

int32_t SkinBuild::update(SkinBuild& b) {
  double source = 0, target = 0;
  if (!b.in.number("src", source) || !b.in.number("dst", target)) return 0;
  const UpdatePair pair = {static_cast<int32_t>(skinWhole(source)),
                           static_cast<int32_t>(skinWhole(target))};
  b.target.updatePairs.append(pair);
  return 1;
}
