// The controls drawn from bitmaps: slider, knob, onoff, the switches, kick, about and vumeter.
#include "controls/cabout.h"
#include "controls/cfillslider.h"
#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"
#include "host/gui/ckickbutton.h"
#include "host/gui/cknob.h"
#include "host/gui/conoffbutton.h"
#include "host/gui/cslider.h"
#include "host/gui/csplashscreen.h"
#include "host/gui/cswitch.h"
#include "host/gui/cvumeter.h"
#include "host/platform/message_box.h"
#include "skin/skin_build.h"

using namespace VSTGUI;

namespace {

long whole(double v) { return skinWhole(v); }

// Whether a text attribute says yes by its first character.
bool saysYes(const char* text) { return text[0] == 'y' || text[0] == 'Y' || text[0] == '1'; }

}  // namespace

int32_t SkinBuild::slider(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, len, id, style, fillStart, centred, xoff, yoff;
  if (!b.in.number("x", x) || !b.in.number("y", y) || !b.in.number("len", len) || !b.in.id(id) ||
      !b.in.optionalNumber("style", style, 9, true) ||
      !b.in.optionalNumber("fillstart", fillStart, 0, true) ||
      !b.in.optionalNumber("centered", centred, 0, true))
    return 0;
  CBitmap* background = b.optionalBitmap("bitmap_bk", b.target.skinBackground);
  // A plain slider over the skin background shows the part of it that it covers.
  const bool ownPlace = fillStart == 0 && background;
  b.in.optionalNumber("xoff", xoff, ownPlace ? x : 0, false);
  b.in.optionalNumber("yoff", yoff, ownPlace ? y : 0, false);
  CBitmap* handle = b.requiredBitmap("bitmap_handle");
  if (!handle) return 0;

  const long s = whole(style);
  const CCoord hw = handle->getWidth(), hh = handle->getHeight();
  CRect size;
  long travelStart, travelEnd;
  if (s & kVertical) {
    size(whole(x), whole(y), whole(x + hw), whole(y + len));
    travelStart = whole(y);
    travelEnd = whole(y + len - hh);
  } else {
    size(whole(x), whole(y), whole(x + len), whole(y + hh));
    travelStart = whole(x);
    travelEnd = whole(x + len - hw);
  }
  const CPoint offset(whole(xoff), whole(yoff));
  CSlider* slider = fillStart != 0
                        ? new CFillSlider(size, b.listener(), whole(id), travelStart, travelEnd,
                                          handle, background, offset, s, centred != 0)
                        : new CSlider(size, b.listener(), whole(id), travelStart, travelEnd, handle,
                                      background, offset, s);
  b.placeValueControl(slider);
  b.fineStep(slider);
  return 1;
}

int32_t SkinBuild::knob(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, w, h, id, xoff, yoff;
  if (!b.in.area(x, y, w, h) || !b.in.id(id)) return 0;
  char stack[256];
  const bool animated = b.in.optionalText("stackbmp", stack) && saysYes(stack);
  const CRect size(whole(x), whole(y), whole(x + w), whole(y + h));
  // The frames of an animated knob are as high as the knob: none would divide by zero.
  const CCoord frameHeight = size.height();
  if (animated && frameHeight < 1) return b.in.invalid("h");
  b.in.optionalNumber("xoff", xoff, x, false);
  b.in.optionalNumber("yoff", yoff, y, false);
  CBitmap* background = b.optionalBitmap("bitmap_bk", b.target.skinBackground);
  // An animated knob is its strip of frames, so it needs one.
  CBitmap* handle =
      animated ? b.requiredBitmap("bitmap_handle") : b.optionalBitmap("bitmap_handle", nullptr);
  if (animated && !handle) return 0;

  const CPoint offset(whole(xoff), whole(yoff));
  CKnob* knob = animated
                    ? new CAnimKnob(size, b.listener(), whole(id),
                                    handle->getHeight() / frameHeight, frameHeight, handle, offset)
                    : new CKnob(size, b.listener(), whole(id), background, handle, offset);
  b.transparencySwitch(knob);
  b.placeValueControl(knob);
  b.fineStep(knob);
  return 1;
}

namespace {

// What an on/off button and a kick button read: the position, the id and a bitmap holding the
// two states one above the other; the rectangle is the bitmap's width and half its height.
// False when something is missing or wrong (already reported).
bool twoStateButton(SkinBuild& b, CRect& size, double& id, CBitmap*& bitmap) {
  if (!b.needFrame()) return false;
  double x, y;
  if (!b.in.number("x", x) || !b.in.number("y", y) || !b.in.id(id)) return false;
  bitmap = b.requiredBitmap("bitmap_handle");
  if (!bitmap) return false;
  const CCoord half = bitmap->getHeight() / 2;
  size = CRect(whole(x), whole(y), whole(x + bitmap->getWidth()), whole(y + half));
  return true;
}

}  // namespace

int32_t SkinBuild::onOff(SkinBuild& b) {
  CRect size;
  double id;
  CBitmap* bitmap;
  if (!twoStateButton(b, size, id, bitmap)) return 0;
  COnOffButton* button = new COnOffButton(size, b.listener(), whole(id), bitmap);
  b.placeValueControl(button);
  return 1;
}

namespace {

// vswitch and hswitch: n positions, one frame each, stacked vertically in the bitmap.
template <class Switch>
int32_t buildSwitch(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, id, entries;
  if (!b.in.number("x", x) || !b.in.number("y", y) || !b.in.id(id) ||
      !b.in.number("entries", entries))
    return 0;
  const long n = whole(entries);
  if (n < 1) return b.in.invalid("entries");  // the frame height divides by it
  CBitmap* bitmap = b.requiredBitmap("bitmap_handle");
  if (!bitmap) return 0;
  const CCoord frameHeight = bitmap->getHeight() / n;
  const CRect size(whole(x), whole(y), whole(x) + bitmap->getWidth(), whole(y) + frameHeight);
  Switch* control =
      new Switch(size, b.listener(), whole(id), n, frameHeight, n, bitmap, CPoint(0, 0));
  b.placeValueControl(control);
  return 1;
}

}  // namespace

int32_t SkinBuild::verticalSwitch(SkinBuild& b) { return buildSwitch<CVerticalSwitch>(b); }
int32_t SkinBuild::horizontalSwitch(SkinBuild& b) { return buildSwitch<CHorizontalSwitch>(b); }

int32_t SkinBuild::kick(SkinBuild& b) {
  CRect size;
  double id;
  CBitmap* bitmap;
  if (!twoStateButton(b, size, id, bitmap)) return 0;
  CKickButton* button = new CKickButton(size, b.listener(), whole(id), bitmap->getHeight() / 2,
                                        bitmap, CPoint(0, 0));
  b.transparencySwitch(button);
  b.addToFrame(button);
  return 1;
}

// The first about element is a CAbout, later ones plain splash screens; the editor keeps four.
int32_t SkinBuild::about(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  if (b.target.aboutCount >= SkinTarget::kMaxAboutViews) {
    showMessage("Skin Error", "Too many objects about (a skin holds at most 4)");
    return 0;
  }
  double x, y, w, h;
  if (!b.in.area(x, y, w, h)) return 0;
  CBitmap* picture = b.requiredBitmap("bitmap_pop");
  if (!picture) return 0;
  const CRect area(whole(x), whole(y), whole(x + w), whole(y + h));
  CBitmap* skin = b.target.skinBackground;
  const CCoord skinW = skin ? skin->getWidth() : 0, skinH = skin ? skin->getHeight() : 0;
  const CCoord left = (skinW - picture->getWidth()) / 2, top = (skinH - picture->getHeight()) / 2;
  const CRect shown(left, top, left + picture->getWidth(), top + picture->getHeight());
  const int k = b.target.aboutCount;
  const long id = SkinTarget::kFirstAboutId + k;
  CSplashScreen* box =
      k == 0 ? new CAbout(area, b.listener(), id, picture, shown, CPoint(0, 0))
             : new CSplashScreen(area, b.listener(), id, picture, shown, CPoint(0, 0));
  b.target.aboutViews[k] = box;
  b.addToFrame(box);
  b.target.aboutCount++;
  return 1;
}

int32_t SkinBuild::vuMeter(SkinBuild& b) {
  if (!b.needFrame()) return 0;
  double x, y, id, leds, style;
  if (!b.in.number("x", x) || !b.in.number("y", y) || !b.in.id(id) || !b.in.number("leds", leds) ||
      !b.in.number("style", style))
    return 0;
  CBitmap* off = b.requiredBitmap("bitmap_off");
  if (!off) return 0;
  CBitmap* on = b.requiredBitmap("bitmap_on");
  if (!on) return 0;
  const CRect size(whole(x), whole(y), whole(x + on->getWidth()), whole(y + on->getHeight()));
  CVuMeter* meter = new CVuMeter(size, on, off, whole(leds), whole(style));
  meter->setTag(whole(id));
  b.addToFrame(meter);
  b.target.onMeterCreated(whole(id), meter);
  return 1;
}
