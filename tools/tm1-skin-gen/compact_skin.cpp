// The compact skin "compact": a light layout of 640 x 366 for small screens. It keeps the gate
// lane, the pattern choice, the drawing and step tools, the eight parameters and the two level
// meters that carry signal; the spare lanes and the preset menus are left out.
#include "tools/tm1-skin-gen/skins.h"

using namespace VSTGUI;

namespace skingen {

namespace {

// The CColor values are painted into the bitmaps, while the two font colours are RRGGBB strings
// for texts drawn at run time. A colour wanted in both has to be changed in both: menuFontColor
// "22262E" is the same as text, rgb(34, 38, 46).
Theme lightTheme() {
  Theme t;
  t.background = rgb(214, 218, 224);
  t.panel = rgb(236, 238, 242);
  t.panelEdge = rgb(188, 194, 204);
  t.field = rgb(250, 251, 252);
  t.fieldEdge = rgb(160, 168, 182);
  t.text = rgb(34, 38, 46);
  t.caption = rgb(92, 100, 116);
  t.accent = rgb(38, 118, 214);
  t.accentDim = rgb(170, 190, 220);
  t.accentText = rgb(255, 255, 255);
  t.second = rgb(226, 110, 40);
  t.secondDim = rgb(214, 200, 190);
  t.meterLow = rgb(40, 170, 90);
  t.meterMid = rgb(220, 170, 30);
  t.meterHigh = rgb(214, 60, 50);
  t.meterOff = rgb(214, 220, 216);
  t.knobBody = rgb(246, 247, 249);
  t.knobEdge = rgb(150, 158, 172);
  t.knobTrack = rgb(206, 212, 222);
  t.displayFontColor = "1D5FB0";
  t.menuFontColor = "22262E";
  t.captionSize = 9;
  t.valueFont = 3;
  return t;
}

constexpr int kWidth = 640, kHeight = 366;

}  // namespace

// t and bg refer into s, so everything painted through them is part of the skin returned at the
// end. Positions are absolute pixels; moving a control means moving its caption and neighbours by
// hand.
SkinMaker makeCompactSkin() {
  SkinMaker s(kWidth, kHeight, lightTheme());
  const Theme& t = s.theme();
  Canvas& bg = s.background();

  bg.fill(CRect(0, 0, kWidth, 34), t.panel);
  // Painted after the bar, as it covers the bar's last row.
  bg.fill(CRect(0, 33, kWidth, 34), t.panelEdge);
  logo(bg, t, CRect(12, 6, 160, 28), 17);
  s.kick(2072, 174, 7, 46, 20, "UNDO", "undo.bmp");
  s.kick(2073, 224, 7, 46, 20, "REDO", "redo.bmp");
  s.caption("VALUE", CRect(272, 7, 310, 27), kRightText);
  s.field(CRect(316, 7, 436, 27));
  // The element repeats the rectangle of the field above (316 + 120 = 436) and is transparent, so
  // the painted field shows behind the text.
  s.element("anydisp", {{"x", "316"}, {"y", "7"}, {"w", "120"}, {"h", "20"}, {"font", "3"},
                        {"halign", "1"}, {"transparent", "1"}, {"fontcolor", t.displayFontColor}});
  s.caption("SKIN", CRect(470, 7, 500, 27), kRightText);
  s.menu("skinselector", -1, CRect(506, 7, 628, 27), {});

  // Patterns: the one edited, and under it the one playing.
  s.caption("PATTERN", CRect(12, 42, 70, 62));
  s.segments("hswitch", 2067, 72, 42, 22, 20, patternLetters(), "patterns.bmp");
  // Same left edge and cell width as the letters, so each lamp stands under its letter; 16 cells
  // of 22 end at 424, just before CHAIN at 432.
  s.lamps(2068, 72, 63, 22, 7, 16, "playing.bmp");
  s.onOff(2064, 432, 42, 62, 20, "CHAIN", "chain.bmp");
  // The link of -1 makes this a plain display and not one tied to a parameter.
  s.valueDisplay(2065, -1, CRect(498, 42, 524, 62));
  s.onOff(2070, 532, 42, 96, 20, "FOLLOW", "follow.bmp");

  // The gate lane and the meters beside it.
  s.element("envdisp", {{"x", "12"}, {"y", "76"}, {"w", "576"}, {"h", "120"}, {"id", "4096"}});
  // Both meters share size, LED count and prefix, so one set of pictures fits both. They are as
  // high as the lane, and 15 LEDs in 120 pixels give 8 each.
  s.meter(2058, 598, 76, 12, 120, 15, "meter");
  s.meter(2061, 616, 76, 12, 120, 15, "meter");
  s.caption("IN", CRect(594, 198, 614, 210), kCenterText);
  s.caption("OUT", CRect(612, 198, 634, 210), kCenterText);

  // Tools in one row.
  s.segments("hswitch", 2048, 12, 214, 44, 20, {"Free", "Block", "Decay", "Curve"}, "drawmode.bmp");
  s.menu("optionmenu", 2049, CRect(192, 214, 270, 234),
         {"1 cell", "2 cells", "3 cells", "4 cells", "5 cells", "6 cells", "7 cells", "8 cells"});
  s.segments("hswitch", 2050, 278, 214, 38, 20, {"1/8", "1/8T"}, "grid.bmp");
  s.kick(2052, 358, 214, 20, 20, "-", "fewer.bmp");
  s.valueDisplay(2066, -1, CRect(380, 214, 408, 234));
  s.kick(2053, 410, 214, 20, 20, "+", "more.bmp");
  s.menu("optionmenu", 2055, CRect(440, 214, 576, 234), laneOperationNames());
  s.kick(2071, 580, 214, 48, 20, "APPLY", "apply.bmp");
  s.caption("DRAW", CRect(12, 236, 100, 248));
  s.caption("SEGMENT", CRect(192, 236, 270, 248));
  s.caption("GRID", CRect(278, 236, 354, 248));
  s.caption("STEPS", CRect(358, 236, 430, 248));
  s.caption("LANE OPERATION", CRect(440, 236, 628, 248));

  // The eight parameters.
  s.panel(CRect(8, 256, 632, 358));
  const char* names[] = {"PATTERN", "DRY/WET", "SWING %", "UNIT", "SNAP", "DRY dB", "WET dB", "TRANSPORT"};
  for (int i = 0; i < 8; i++) {
    // Eight columns of 78 fill the panel exactly, from 8 to 632. Controls are placed around cx,
    // the middle of the column: 47 for the first, 593 for the last.
    const int left = 8 + 78 * i, cx = left + 39;
    s.caption(names[i], CRect(left + 2, 262, left + 76, 274), kCenterText);
    const CRect value(cx - 32, 326, cx + 32, 346);
    // The index doubles as the control's id and as the link of its value display, so the order of
    // names must agree with these cases.
    switch (i) {
      case 0:
        s.field(CRect(cx - 22, 288, cx + 22, 320));
        // This id is written out as 0 and does not follow i.
        s.element("DispVMouse", {{"x", SkinMaker::n(cx - 22)}, {"y", "288"}, {"w", "44"}, {"h", "32"},
                                 {"id", "0"}, {"param", "0"}, {"mdiv", "240"}, {"font", "2"},
                                 {"txtface", "1"}, {"halign", "1"}, {"transparent", "1"},
                                 {"fontcolor", t.displayFontColor}});
        s.caption("drag", CRect(left + 2, 328, left + 76, 344), kCenterText);
        break;
      case 1:
      case 2:
        s.knob(i, cx - 20, 280, 40);
        s.valueDisplay(i, i, value);
        break;
      case 3:
        // Two segments of 32 are as wide as the value display beneath them.
        s.segments("hswitch", 3, cx - 32, 292, 32, 22, {"1/4", "1/8"}, "swingunit.bmp");
        s.valueDisplay(3, 3, value);
        break;
      case 4:
        s.menu("optionmenu", 4, CRect(cx - 34, 292, cx + 34, 314), snapNames());
        break;
      case 5:
      case 6:
        s.fillSlider(i, cx - 32, 296, 64, 14);
        s.valueDisplay(i, i, value);
        break;
      case 7:
        s.onOff(7, cx - 32, 292, 64, 22, "SYNC", "transport.bmp");
        s.valueDisplay(7, 7, value);
        break;
    }
  }

  // Lies over the logo painted at the same corner. The name in bitmap_pop must be the one given to
  // addBitmap below.
  s.element("about", {{"x", "12"}, {"y", "6"}, {"w", "110"}, {"h", "22"}, {"bitmap_pop", "about.bmp"}});
  s.addBitmap("about.bmp", aboutPicture(t, 460, 240));
  return s;
}

}  // namespace skingen
