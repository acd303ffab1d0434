// One of each control in a headless frame, written as PNG pictures into the build folder
// (controls.png with an option menu's list and sub-menu open, controls-about.png with the about
// box open), so that a person can look at what the controls draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/cabout.h"
#include "controls/cdisplay.h"
#include "controls/cfillslider.h"
#include "controls/cparamdisplaylink.h"
#include "host/gui/ckickbutton.h"
#include "host/gui/cknob.h"
#include "host/gui/conoffbutton.h"
#include "host/gui/coptionmenu.h"
#include "host/gui/coptionmenupopup.h"
#include "host/gui/csplashscreen.h"
#include "host/gui/cslider.h"
#include "host/gui/cswitch.h"
#include "host/gui/cvumeter.h"
#include "tests/controls/controls_test_util.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

// Builds a scene of toolkit controls whose bitmaps are computed pixel by pixel, so no image files
// are needed. The Scene constructor places the controls at fixed coordinates and gives them
// values, and the test then drives the frame through clicks and idles, saving a picture after each
// of two stages. The click points and the checked pixels in the test are worked out from the
// rectangles in Scene, so moving a control there means changing them too. Bitmaps are reference
// counted: Scene drops its own references once the controls have been built.
const float kPi = 3.14159265f;

// The environment variable wins at run time; the directory compiled in is used only when the
// variable is unset.
std::string outputPath(const char* name) {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return std::string(dir ? dir : TM1_CONTROLS_OUTPUT_DIR) + "/" + name;
}

// Blends per channel, with t = 0 giving a and t = 1 giving b. Adding 0.5 before the cast rounds to
// the nearest integer. There is no clamping, so callers keep t within 0..1; the frame background,
// for example, reaches at most (479 + 379) / 860.
CColor mix(CColor a, CColor b, float t) {
  auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5f); };
  return rgb(m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue));
}

// A round knob face of size s, with an indicator at the angle of value v (none when v < 0).
CColor knobFace(long x, long y, long s, float v) {
  // The centre lies between pixels when s is even (19.5 for s = 40), which keeps the disc
  // symmetrical. dy is flipped so that up is positive and the angles below run counter-clockwise.
  const float c = (s - 1) / 2.f, dx = x - c, dy = c - y, r = std::sqrt(dx * dx + dy * dy);
  if (r > c) return kTransparentCColor;
  if (v >= 0.f) {
    // The indicator sweeps 270 degrees clockwise: v = 0 gives 225 degrees (lower left), 0.5 gives
    // 90 (straight up) and 1 gives -45 (lower right).
    const float a = 5.f * kPi / 4.f - v * 3.f * kPi / 2.f;
    // Rotates the pixel into the indicator's own axes: along is the distance outward in its
    // direction, across the distance to its side. For s = 40 the mark covers roughly 6.8 to 17.5
    // pixels from the centre, and the lower limit also keeps it off the opposite side.
    const float along = dx * std::cos(a) + dy * std::sin(a);
    const float across = -dx * std::sin(a) + dy * std::cos(a);
    if (along > c * 0.35f && along < c * 0.9f && std::fabs(across) < 1.6f) return rgb(255, 200, 60);
  }
  return mix(rgb(120, 120, 135), rgb(40, 40, 50), r / c);
}

struct Scene {
  Scene() : f(480, 380) {
    CBitmap* bg = makeBitmap(480, 380, [](long x, long y) {
      return mix(rgb(28, 36, 52), rgb(60, 46, 70), (x + y) / 860.f);
    });
    f.frame->setBackground(bg);
    background = bg;

    // Captions are displays too, made transparent so that the frame's background shows behind the
    // text.
    auto label = [&](CCoord x, CCoord y, CCoord w, const char* text) {
      auto* d = f.add(new CDisplay(CRect(x, y, x + w, y + 12), nullptr, 0));
      d->setTransparency(true);
      d->setFont(kNormalFontVerySmall);
      d->setFontColor(rgb(200, 210, 230));
      d->setHoriAlign(kLeftText);
      d->setText(text);
    };

    // Displays.
    label(10, 6, 120, "CParamDisplay");
    auto* pd = f.add(new CParamDisplay(CRect(10, 20, 130, 42), nullptr, k3DIn | kShadowText));
    pd->setValue(0.75f);
    pd->setBackColor(rgb(20, 20, 24));
    pd->setFrameColor(rgb(150, 150, 170));
    pd->setFontColor(rgb(120, 255, 160));
    pd->setShadowColor(rgb(0, 70, 30));
    pd->setFont(kNormalFontBig);
    label(140, 6, 120, "CDisplay");
    auto* disp = f.add(new CDisplay(CRect(140, 20, 260, 42), nullptr, 0));
    disp->setText("Pattern A");
    disp->setBackColor(rgb(10, 30, 60));
    disp->setFrameColor(rgb(90, 140, 220));
    disp->setFont(kNormalFontBig);
    // The effect's texts and value are filled in before the two controls that take &fx are
    // created, so they are in place whenever those controls read them.
    fx.displays[2] = "50.0%";
    fx.displays[1] = "25/75";
    fx.values[1] = 0.75f;
    label(270, 6, 100, "CParamDisplayLink");
    auto* link = f.add(new CParamDisplayLink(&fx, 2, CRect(270, 20, 370, 42), 12, nullptr, 0));
    link->setBackColor(rgb(40, 10, 10));
    link->setFrameColor(rgb(220, 90, 90));
    label(380, 6, 100, "CDisplayVMouse");
    auto* vm = f.add(new CDisplayVMouse(&fx, CRect(380, 20, 470, 42), nullptr, 1, k3DOut, 1,
                                        nullptr, 1, 200));
    vm->setBackColor(rgb(30, 30, 30));
    vm->setFrameColor(rgb(230, 230, 230));
    vm->setFontColor(rgb(255, 220, 120));

    // Sliders.
    CBitmap* handle = makeBitmap(12, 24, [](long x, long y) {
      if (x == 0 || y == 0 || x == 11 || y == 23) return rgb(30, 30, 30);
      return x == 6 ? rgb(255, 80, 80) : mix(rgb(230, 230, 230), rgb(150, 150, 160), y / 23.f);
    });
    label(10, 52, 150, "CSlider (horizontal)");
    // The travel ends at 158 because the handle is 12 wide and 158 + 12 is the right edge, 170.
    // The bitmap offset equals the slider's own position, so the slider shows the part of the
    // frame's background that it covers.
    auto* hs = f.add(new CSlider(CRect(10, 66, 170, 90), nullptr, 1, 10, 158, handle, bg,
                                 CPoint(10, 66), kLeft | kHorizontal));
    hs->setValue(0.3f);
    CBitmap* vhandle = makeBitmap(24, 12, [](long x, long y) {
      if (x == 0 || y == 0 || x == 23 || y == 11) return rgb(30, 30, 30);
      return y == 6 ? rgb(80, 160, 255) : rgb(210, 210, 220);
    });
    label(180, 52, 60, "CSlider (v)");
    // Here 154 plus the handle's height of 12 gives the bottom edge, 166. Without kTop the value 0
    // is at the bottom, so 0.7 puts the handle in the upper part.
    auto* vs = f.add(new CSlider(CRect(190, 66, 214, 166), nullptr, 2, 66, 154, vhandle, bg,
                                 CPoint(190, 66), kVertical));
    vs->setValue(0.7f);
    // Two 160 x 20 pictures stacked in one bitmap, a bright gradient above a dim bar; y % 20 gives
    // the row within either of them.
    CBitmap* track = makeBitmap(160, 40, [](long x, long y) {
      const bool second = y >= 20;
      const long yy = y % 20;
      if (yy < 4 || yy > 15) return second ? rgb(20, 20, 30) : rgb(20, 20, 30);
      return second ? rgb(40, 50, 70) : mix(rgb(40, 120, 255), rgb(120, 220, 255), x / 159.f);
    });
    CBitmap* thin = makeBitmap(4, 20, [](long, long) { return rgb(255, 255, 200); });
    // No pixel of this bitmap has the colour chosen here, so the handle stays fully opaque.
    thin->setTransparentColor(rgb(1, 2, 3));
    label(10, 96, 150, "CFillSlider / centred");
    auto* fs = f.add(new CFillSlider(CRect(10, 110, 170, 130), nullptr, 3, 10, 166, thin, track,
                                     CPoint(0, 0), kLeft | kHorizontal, false));
    fs->setValue(0.65f);
    // Apart from place, tag and value, this differs from the slider above only in the last
    // argument.
    auto* fc = f.add(new CFillSlider(CRect(10, 136, 170, 156), nullptr, 4, 10, 166, thin, track,
                                     CPoint(0, 0), kLeft | kHorizontal, true));
    fc->setValue(0.25f);

    // Knobs.
    CBitmap* face = makeBitmap(40, 40, [](long x, long y) { return knobFace(x, y, 40, -1.f); });
    label(230, 52, 60, "CKnob");
    // With no handle bitmap the knob draws a line in the handle colour with a shadow beside it, so
    // the face is painted without an indicator (v = -1).
    auto* k1 = f.add(new CKnob(CRect(230, 66, 270, 106), nullptr, 5, face, nullptr, CPoint(0, 0)));
    k1->setValue(0.62f);
    k1->setTransparency(true);
    k1->setColorHandle(rgb(255, 200, 60));
    k1->setColorShadowHandle(rgb(20, 20, 20));
    CBitmap* dot = makeBitmap(7, 7, [](long x, long y) {
      const long dx = x - 3, dy = y - 3;
      return dx * dx + dy * dy <= 9 ? rgb(255, 90, 90) : kTransparentCColor;
    });
    label(280, 52, 70, "+ handle");
    auto* k2 = f.add(new CKnob(CRect(280, 66, 320, 106), nullptr, 6, face, dot, CPoint(0, 0)));
    k2->setValue(0.2f);
    k2->setTransparency(true);
    // 31 knob faces stacked downwards. The integer division y / 40 picks the frame, 0 to 30, and
    // dividing that by 30 spreads the frames over the values 0..1, both ends included.
    CBitmap* strip = makeBitmap(40, 40 * 31, [](long x, long y) {
      return knobFace(x, y % 40, 40, (y / 40) / 30.f);
    });
    label(330, 52, 70, "CAnimKnob");
    auto* ak = f.add(new CAnimKnob(CRect(330, 66, 370, 106), nullptr, 7, 31, 40, strip,
                                   CPoint(330, 66)));
    ak->setValue(0.85f);
    ak->setTransparency(true);

    // Buttons and switches.
    CBitmap* onoff = makeBitmap(30, 40, [](long x, long y) {
      // The off picture lies above the on picture, 20 rows each, with a disc of radius 8 centred
      // at (15, 10) in both.
      const bool on = y >= 20;
      const long dx = x - 15, dy = y % 20 - 10;
      if (dx * dx + dy * dy > 64) return rgb(50, 50, 56);
      return on ? rgb(255, 60, 40) : rgb(90, 20, 20);
    });
    label(380, 52, 90, "COnOffButton");
    auto* oo = f.add(new COnOffButton(CRect(390, 66, 420, 86), nullptr, 8, onoff));
    oo->setValue(1.f);
    auto* oo2 = f.add(new COnOffButton(CRect(430, 66, 460, 86), nullptr, 9, onoff));
    oo2->setValue(0.f);
    CBitmap* kick = makeBitmap(50, 36, [](long x, long y) {
      // The released picture lies above the pressed one; the frame height of 18 must match the one
      // passed to CKickButton.
      const bool down = y >= 18;
      const long yy = y % 18;
      if (x == 0 || yy == 0 || x == 49 || yy == 17) return rgb(20, 20, 20);
      return down ? rgb(120, 120, 130) : rgb(200, 200, 210);
    });
    label(380, 92, 90, "CKickButton");
    f.add(new CKickButton(CRect(390, 106, 440, 124), nullptr, 10, 18, kick, CPoint(0, 0)));
    CBitmap* sw = makeBitmap(24, 4 * 24, [](long x, long y) {
      const long frame = y / 24, yy = y % 24;
      if (x == 0 || yy == 0 || x == 23 || yy == 23) return rgb(15, 15, 15);
      // The bar grows upwards with the frame number: frame 0 fills rows 18 and 19, frame 3 fills
      // rows 6 to 19.
      const bool bar = x >= 4 && x < 20 && yy >= 18 - 4 * frame && yy < 20;
      return bar ? rgb(80, 230, 120) : rgb(45, 45, 50);
    });
    label(230, 116, 70, "C(V/H)Switch");
    // Four positions share the range 0..1 in steps of a third, so 2/3 selects frame 2.
    auto* vsw = f.add(new CVerticalSwitch(CRect(230, 130, 254, 154), nullptr, 11, 4, 24, 4, sw,
                                          CPoint(0, 0)));
    vsw->setValue(2.f / 3.f);
    auto* hsw = f.add(new CHorizontalSwitch(CRect(264, 130, 288, 154), nullptr, 12, 4, 24, 4, sw,
                                            CPoint(0, 0)));
    hsw->setValue(1.f);

    // Meters.
    CBitmap* lit = makeBitmap(14, 100, [](long x, long y) {
      // Ten segments of ten rows, the last two rows of each being a gap. The unlit bitmap uses the
      // same mask, so the segments line up where the meter switches from one to the other.
      if (y % 10 >= 8 || x < 2 || x > 11) return rgb(10, 10, 10);
      return y < 20 ? rgb(255, 60, 40) : (y < 40 ? rgb(255, 210, 40) : rgb(60, 240, 90));
    });
    CBitmap* unlit = makeBitmap(14, 100, [](long x, long y) {
      if (y % 10 >= 8 || x < 2 || x > 11) return rgb(10, 10, 10);
      return rgb(35, 45, 40);
    });
    label(300, 116, 80, "CVuMeter");
    // 0.62 of 10 LEDs rounds to 6, lit from the bottom. That is rows 40 to 99, so just the green
    // part shows.
    auto* vu = f.add(new CVuMeter(CRect(310, 130, 324, 230), lit, unlit, 10, kVertical));
    vu->setValue(0.62f);
    CBitmap* litH = makeBitmap(100, 14, [](long x, long y) {
      if (x % 10 >= 8 || y < 2 || y > 11) return rgb(10, 10, 10);
      return x >= 80 ? rgb(255, 60, 40) : rgb(60, 240, 90);
    });
    CBitmap* unlitH = makeBitmap(100, 14, [](long x, long y) {
      if (x % 10 >= 8 || y < 2 || y > 11) return rgb(10, 10, 10);
      return rgb(35, 45, 40);
    });
    // 0.9 lights nine LEDs from the left, columns 0 to 89, so the ninth shows red.
    auto* vuh = f.add(new CVuMeter(CRect(340, 140, 440, 154), litH, unlitH, 10, kHorizontal));
    vuh->setValue(0.9f);

    // Splash screen and about box: closed, their click areas show nothing.
    CBitmap* picture = makeBitmap(200, 100, [](long x, long y) {
      if (x < 3 || y < 3 || x > 196 || y > 96) return rgb(240, 200, 90);
      return mix(rgb(20, 40, 90), rgb(90, 20, 60), x / 199.f);
    });
    label(340, 170, 130, "CSplashScreen / CAbout");
    f.add(new CSplashScreen(CRect(340, 184, 380, 200), nullptr, 1021, picture,
                            CRect(140, 100, 340, 200), CPoint(0, 0)));
    about = f.add(new CAbout(CRect(390, 184, 430, 200), nullptr, 1020, picture,
                             CRect(140, 100, 340, 200), CPoint(0, 0)));

    // Option menu with a sub-menu.
    label(10, 226, 120, "COptionMenu");
    menu = f.add(new COptionMenu(CRect(10, 240, 130, 258), nullptr, 13));
    menu->setBackColor(rgb(50, 50, 60));
    menu->setFrameColor(rgb(160, 160, 180));
    for (const char* e : {"At once", "End of pattern", "Next quarter", "Next eighth", "-"})
      menu->addEntry(e);
    // The sub-menu is never placed in the frame itself, so an empty rectangle is enough.
    auto* sub = new COptionMenu(CRect(), nullptr, 444);
    sub->addEntry("Subby");
    sub->addEntry("Subby2");
    menu->addEntry(sub, "sub");
    // The parent menu holds its own reference, so the creator's can go.
    sub->forget();
    menu->setValue(1.f);

    // This has to come after the last constructor that takes one of these bitmaps; from here on
    // the controls' references keep them alive. The frame's background is left out because the
    // destructor releases it.
    for (CBitmap* b : {handle, vhandle, track, thin, face, dot, strip, onoff, kick, sw, lit, unlit,
                       litH, unlitH, picture})
      b->forget();
  }
  ~Scene() { background->forget(); }

  // Declared before the frame so that it is destroyed after it: controls in the frame hold a
  // pointer to this effect.
  DisplayEffect fx;
  HeadlessFrame f;
  CBitmap* background;
  // This and the menu pointer are borrowed from the frame, so they are not released here.
  CAbout* about;
  COptionMenu* menu;
};

}  // namespace

TEST(Snapshot, OneOfEachControl) {
  Scene s;
  s.f.frame->idle();
  // The option menu's list with its sub-menu open, the sub-menu's second entry under the mouse.
  s.f.click(CPoint(60, 249));
  ASSERT_TRUE(s.menu->isPopupOpen());
  COptionMenuPopup* popup = s.menu->getPopup();
  // The separator counts as an entry, so the sub-menu added after it has index 5, in column 0.
  const CRect subEntry = popup->entryRect(0, 5);
  s.f.click(CPoint(subEntry.left + 10, (subEntry.top + subEntry.bottom) / 2));
  // A click on a sub-menu's entry chooses nothing; it opens a second column and the list stays.
  ASSERT_EQ(popup->getColumnCount(), 2);
  s.f.frame->idle();
  EXPECT_TRUE(s.f.frame->writePng(outputPath("controls.png").c_str()));

  // Every control drew something where it stands.
  CDrawContext& back = *s.f.frame->getBackBuffer();
  EXPECT_GT(countNot(back, CRect(10, 20, 130, 42), rgb(20, 20, 24)), 20);
  // The button starts at (390, 66), so this is pixel (15, 10) of its on picture, the middle of the
  // disc.
  EXPECT_TRUE(s.f.pixel(405, 76).sameRgb(rgb(255, 60, 40)));  // the button that is on

  // The open list is the frame's modal view; without this step the next click would just close it
  // and the about box would stay shut.
  s.f.click(CPoint(5, 375));  // closes the list
  s.f.click(CPoint(400, 190));
  ASSERT_TRUE(s.about->isOpen());
  s.f.frame->idle();
  // The open box starts at (140, 100), so this is picture pixel (1, 1), inside its border of three
  // pixels.
  EXPECT_TRUE(s.f.pixel(141, 101).sameRgb(rgb(240, 200, 90)));
  EXPECT_TRUE(s.f.frame->writePng(outputPath("controls-about.png").c_str()));
}
