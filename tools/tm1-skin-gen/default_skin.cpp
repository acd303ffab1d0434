// The default skin "skin": a dark panel layout of 880 x 684 with every control the pattern editor
// knows. Top: the patterns (edit, playing, next, chain, follow); left: the gate lane with its
// drawing and step tools, and the two spare lanes; right: the preset menus and the level meters;
// bottom: the eight parameters.
#include "tools/tm1-skin-gen/skins.h"

using namespace VSTGUI;

namespace skingen {

namespace {

// The strings repeat painted colours for the run-time texts: displayFontColor "F3A63C" is accent,
// rgb(243, 166, 60), and menuFontColor "E2E5EA" is text, rgb(226, 229, 234). Changing one of a
// pair alone makes baked and live texts differ.
Theme darkTheme() {
  Theme t;
  t.background = rgb(22, 25, 30);
  t.panel = rgb(33, 37, 44);
  t.panelEdge = rgb(50, 56, 66);
  t.field = rgb(17, 19, 23);
  t.fieldEdge = rgb(62, 69, 81);
  t.text = rgb(226, 229, 234);
  t.caption = rgb(146, 156, 172);
  t.accent = rgb(243, 166, 60);
  t.accentDim = rgb(96, 70, 38);
  t.accentText = rgb(28, 22, 14);
  t.second = rgb(84, 204, 196);
  t.secondDim = rgb(40, 60, 64);
  t.meterLow = rgb(96, 206, 122);
  t.meterMid = rgb(236, 200, 70);
  t.meterHigh = rgb(236, 86, 64);
  t.meterOff = rgb(34, 40, 38);
  t.knobBody = rgb(52, 58, 68);
  t.knobEdge = rgb(86, 94, 108);
  t.knobTrack = rgb(20, 22, 27);
  t.displayFontColor = "F3A63C";
  t.menuFontColor = "E2E5EA";
  t.captionSize = 10;
  t.valueFont = 2;
  return t;
}

constexpr int kWidth = 880, kHeight = 684;
// Used only for the beat numbers; the three envdisp elements write their x of 20 themselves and
// have to be moved along with it. 576 wide from 20 ends at 596, four pixels inside the panel.
constexpr int kLaneLeft = 20;  // every lane view is 576 wide from here

}  // namespace

// Works from top to bottom, painting each panel before the captions and fields that lie on it,
// since a panel painted later would cover them. t and bg refer into s, which is returned with all
// that was painted through them.
SkinMaker makeDefaultSkin() {
  SkinMaker s(kWidth, kHeight, darkTheme());
  const Theme& t = s.theme();
  Canvas& bg = s.background();

  // Header: the logo (which opens the about box), undo and redo, the value under the mouse and the
  // skin menu.
  bg.fill(CRect(0, 0, kWidth, 48), mix(t.background, rgb(0, 0, 0), 0.35));
  bg.fill(CRect(0, 47, kWidth, 48), t.panelEdge);
  logo(bg, t, CRect(20, 8, 240, 40), 24);
  // Starts inside the rectangle given to the logo, which reaches to 240, so a larger logo size may
  // run into this text.
  bg.text("PATTERN GATE", CRect(172, 8, 320, 40), TextStyle{kNormalFont, 11, kBoldFace, t.caption},
          kLeftText);
  s.kick(2072, 348, 13, 64, 22, "UNDO", "undo.bmp");
  s.kick(2073, 418, 13, 64, 22, "REDO", "redo.bmp");
  s.caption("VALUE", CRect(500, 13, 556, 35), kRightText);
  s.field(CRect(562, 13, 702, 35));
  // Same rectangle as the field before it, 140 x 22 from (562, 13). Being transparent it leaves
  // the painted field visible.
  s.element("anydisp", {{"x", "562"}, {"y", "13"}, {"w", "140"}, {"h", "22"}, {"font", "2"},
                        {"halign", "1"}, {"transparent", "1"}, {"fontcolor", t.displayFontColor}});
  s.caption("SKIN", CRect(708, 13, 740, 35), kRightText);
  s.menu("skinselector", -1, CRect(746, 13, 864, 35), {});

  // Patterns.
  s.panel(CRect(16, 56, 600, 134));
  s.caption("EDIT", CRect(28, 66, 84, 88));
  // The three rows of patterns share the left edge 88 and the cell width 24, so that a pattern's
  // letter, lamp and next button stand in one column. Change them together.
  s.segments("hswitch", 2067, 88, 66, 24, 22, patternLetters(), "patterns.bmp");
  s.caption("PLAYING", CRect(28, 90, 84, 100));
  s.lamps(2068, 88, 90, 24, 10, 16, "playing.bmp");
  s.caption("NEXT", CRect(28, 104, 84, 124));
  // The last argument selects the second accent, which sets this row apart from the edit row with
  // the same letters.
  s.segments("hswitch", 2069, 88, 104, 24, 20, patternLetters(), "next.bmp", true);
  s.onOff(2064, 484, 66, 70, 22, "CHAIN", "chain.bmp");
  s.valueDisplay(2065, -1, CRect(560, 66, 590, 88));
  s.onOff(2070, 484, 102, 106, 22, "FOLLOW", "follow.bmp");

  // The gate lane, with beat numbers over it and its name at the right.
  s.panel(CRect(16, 142, 600, 330));
  s.caption("GATE", CRect(500, 148, 592, 162), kRightText);
  // The lane's 576 pixels hold four beats of 144. Each number stands 3 pixels right of its beat's
  // start: the second at 20 + 144 + 3 = 167.
  for (int beat = 0; beat < 4; beat++)
    s.caption(std::to_string(beat + 1),
              CRect(kLaneLeft + 144 * beat + 3, 148, kLaneLeft + 144 * beat + 40, 162));
  s.element("envdisp", {{"x", "20"}, {"y", "164"}, {"w", "576"}, {"h", "160"}, {"id", "4096"}});

  // Drawing and step tools.
  s.panel(CRect(16, 338, 600, 430));
  s.caption("DRAW", CRect(26, 342, 200, 356));
  // Four segments of 48 end at 218, which leaves 10 pixels before the SEGMENT menu.
  s.segments("hswitch", 2048, 26, 357, 48, 22, {"Free", "Block", "Decay", "Curve"}, "drawmode.bmp");
  s.caption("SEGMENT", CRect(228, 342, 316, 356));
  s.menu("optionmenu", 2049, CRect(228, 357, 316, 379),
         {"1 cell", "2 cells", "3 cells", "4 cells", "5 cells", "6 cells", "7 cells", "8 cells"});
  s.caption("GRID", CRect(326, 342, 414, 356));
  s.segments("hswitch", 2050, 326, 357, 44, 22, {"1/8", "1/8T"}, "grid.bmp");
  s.caption("CELLS", CRect(424, 342, 488, 356));
  s.menu("optionmenu", 2051, CRect(424, 357, 488, 379), {"1", "2", "3", "4", "5", "6"});
  s.caption("STEPS", CRect(498, 342, 590, 356));
  s.kick(2052, 498, 357, 24, 22, "-", "fewer.bmp");
  // Sits between the two buttons with 3 pixels free on either side (522 to 525, 563 to 566).
  s.valueDisplay(2066, -1, CRect(525, 357, 563, 379));
  s.kick(2053, 566, 357, 24, 22, "+", "more.bmp");
  s.caption("LANE OPERATION", CRect(26, 384, 206, 398));
  s.menu("optionmenu", 2055, CRect(26, 399, 206, 421), laneOperationNames());
  s.kick(2071, 212, 399, 72, 22, "APPLY", "apply.bmp");
  const TextStyle hint{kNormalFont, 10, kNormalFace, t.caption};
  bg.text("Shift: end at the next value    Ctrl: start from the last", CRect(296, 398, 592, 410),
          hint, kLeftText);
  bg.text("Blocks and decays span SEGMENT cells", CRect(296, 410, 592, 422), hint, kLeftText);

  // The spare lanes.
  s.panel(CRect(16, 438, 600, 552));
  s.caption("LANE 2", CRect(26, 442, 200, 454));
  bg.text("spare lanes: kept with each pattern, not played", CRect(300, 442, 592, 454),
          TextStyle{kNormalFont, 10, kNormalFace, t.caption}, kRightText);
  // The spare lanes keep the left edge and width of the gate lane, so equal steps line up
  // vertically; only the height is smaller. The ids follow on from the gate lane's 4096.
  s.element("envdisp", {{"x", "20"}, {"y", "456"}, {"w", "576"}, {"h", "36"}, {"id", "4097"}});
  s.caption("LANE 3", CRect(26, 496, 200, 508));
  s.element("envdisp", {{"x", "20"}, {"y", "510"}, {"w", "576"}, {"h", "36"}, {"id", "4098"}});

  // Presets.
  s.panel(CRect(616, 56, 864, 178), "PRESETS");
  // The entry list stays empty; the XML file to use is named by the extra source attribute.
  s.menu("wizard", -1, CRect(626, 80, 854, 104), {}, {{"source", "TM1-Swing.xml"}});
  s.menu("wizard", -1, CRect(626, 112, 854, 136), {}, {{"source", "TM1-Mix.xml"}});
  s.menu("wizard", -1, CRect(626, 144, 854, 168), {}, {{"source", "TM1-Snap.xml"}});

  // Levels: input on the left, output on the right, a scale between them. The meters light as
  // the cube root of the peak, so a level of L dB sits at 10^(L / 60) of the height.
  s.panel(CRect(616, 186, 864, 552), "LEVELS");
  constexpr int kMeterTop = 214, kMeterHeight = 300;
  // Each side is a wide meter between two narrow ones, and the output group is the input group
  // moved right by 148. The narrow ones have a prefix of their own because their pictures differ
  // in size.
  s.meter(2059, 640, kMeterTop, 8, kMeterHeight, 24, "meter_side");
  s.meter(2058, 652, kMeterTop, 28, kMeterHeight, 24, "meter");
  s.meter(2060, 684, kMeterTop, 8, kMeterHeight, 24, "meter_side");
  s.meter(2062, 788, kMeterTop, 8, kMeterHeight, 24, "meter_side");
  s.meter(2061, 800, kMeterTop, 28, kMeterHeight, 24, "meter");
  s.meter(2063, 832, kMeterTop, 8, kMeterHeight, 24, "meter_side");
  for (int db : {0, -6, -12, -24, -48}) {
    double fraction = 1;
    // One division per decibel: after six the fraction is about 0.794, so -6 is placed at 214 + 61
    // = 275, and 0 dB, with no division, at the meter's top, 214.
    for (int i = 0; i < -db; i++) fraction /= 1.0391;  // 10^(1/60)
    const int y = kMeterTop + static_cast<int>(kMeterHeight * (1 - fraction));
    // 13 rows with y as the middle one, so the label is centred on its level.
    s.caption(db == 0 ? "0 dB" : std::to_string(db), CRect(700, y - 6, 780, y + 7), kCenterText);
  }
  // Both captions are centred under their group of meters, at 666 and 814.
  s.caption("IN", CRect(630, 520, 702, 536), kCenterText);
  s.caption("OUT", CRect(778, 520, 850, 536), kCenterText);

  // The eight parameters, a cell each.
  s.panel(CRect(16, 560, 864, 676));
  const char* names[] = {"PATTERN", "DRY / WET", "SWING %", "SWING UNIT",
                         "SNAP",    "DRY dB",    "WET dB",  "TRANSPORT"};
  for (int i = 0; i < 8; i++) {
    // Eight cells of 106 fill the panel from 16 to 864. The index also serves as control id and
    // value link below, so names and cases have to keep the same order.
    const int left = 16 + 106 * i, cx = left + 53;
    // The first cell needs no divider, as its left side is the panel's own edge.
    if (i > 0) bg.fill(CRect(left, 570, left + 1, 666), t.panelEdge);
    s.caption(names[i], CRect(left + 4, 566, left + 102, 580), kCenterText);
    const CRect value(cx - 38, 640, cx + 38, 662);
    switch (i) {
      case 0:
        s.field(CRect(cx - 30, 588, cx + 30, 630));
        // Covers exactly the field painted above, 60 x 42, so the whole field takes the mouse. The
        // id and param are written out and do not follow i.
        s.element("DispVMouse", {{"x", SkinMaker::n(cx - 30)}, {"y", "588"}, {"w", "60"}, {"h", "42"},
                                 {"id", "0"}, {"param", "0"}, {"mmul", "1"}, {"mdiv", "240"},
                                 {"font", "1"}, {"txtface", "1"}, {"halign", "1"},
                                 {"transparent", "1"}, {"fontcolor", t.displayFontColor}});
        s.caption("drag up / down", CRect(left + 4, 642, left + 102, 660), kCenterText);
        break;
      case 1:
      case 2:
        s.knob(i, cx - 24, 584, 48);
        s.valueDisplay(i, i, value);
        break;
      case 3:
        s.segments("hswitch", 3, cx - 40, 594, 40, 24, {"1/4", "1/8"}, "swingunit.bmp");
        s.valueDisplay(3, 3, value);
        break;
      case 4:
        s.menu("optionmenu", 4, CRect(cx - 44, 594, cx + 44, 618), snapNames());
        s.caption("pattern change", CRect(left + 4, 642, left + 102, 660), kCenterText);
        break;
      case 5:
      case 6:
        // 88 pixels centred on cx, leaving 9 free on each side of the cell.
        s.fillSlider(i, cx - 44, 600, 88, 16);
        s.valueDisplay(i, i, value);
        break;
      case 7:
        s.onOff(7, cx - 40, 594, 80, 24, "SYNC", "transport.bmp");
        s.valueDisplay(7, 7, value);
        break;
    }
  }

  // Ends at x = 170, just short of the words beside the logo, which start at 172 and so do not
  // open the box. The bitmap name must match the one added next.
  s.element("about", {{"x", "20"}, {"y", "8"}, {"w", "150"}, {"h", "32"}, {"bitmap_pop", "about.bmp"}});
  s.addBitmap("about.bmp", aboutPicture(t, 460, 240));
  return s;
}

}  // namespace skingen
