// A skin holding one of every element, with bitmaps drawn by code: for the snapshot picture and
// for looking at the plug-in's editor with tm1-render.
#pragma once

#include <cmath>
#include <string>

#include "tests/skin/skin_test_rig.h"

namespace skintest {

// Computes the pictures and XML text of two test skins and hands them to a SkinRig as files. Each
// bitmap comes from a function that gives the colour of one pixel, mostly built on blend and, for
// the knob faces, knobPixel, so a picture depends on nothing but its coordinates. Both skins refer
// to their bitmaps by file name, so the names passed to bmp and those in the XML must change
// together. blend rounds each channel to the nearest whole number: from 10 to 20 at 0.25 it gives
// 12.5 + 0.5, cut to 13. Its t has to stay within 0..1 to keep channels between the two ends.
inline CColor blend(CColor a, CColor b, float t) {
  auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5f); };
  return rgb(m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue));
}

// A round knob face of size s with an indicator for value v (none below 0); pure green, the key
// colour, outside the face.
inline CColor knobPixel(long x, long y, long s, float v) {
  // The centre of an even-sized face lies between two pixels: s = 40 gives c = 19.5. dy is turned
  // round, because rows count downwards while the angle below counts upwards from the right.
  const float c = (s - 1) / 2.f, dx = x - c, dy = c - y, r = std::sqrt(dx * dx + dy * dy);
  if (r > c) return rgb(0, 255, 0);
  if (v >= 0.f) {
    // The indicator sweeps 270 degrees clockwise from 225 degrees: v = 0 points to the lower left,
    // v = 0.5 straight up (225 - 135 = 90) and v = 1 to the lower right (-45).
    const float a = 5.f * 3.14159265f / 4.f - v * 3.f * 3.14159265f / 2.f;
    // The pixel is turned into the indicator's own axes. Asking for a positive distance along it
    // keeps the line on one side of the centre; for s = 40 it runs from 5.85 to 17.55 pixels out
    // and is about three pixels wide.
    const float along = dx * std::cos(a) + dy * std::sin(a);
    const float across = -dx * std::sin(a) + dy * std::cos(a);
    if (along > c * 0.3f && along < c * 0.9f && std::fabs(across) < 1.6f) return rgb(255, 200, 60);
  }
  // Pixels with r > c have already returned, so r / c stays within 0..1 as blend needs.
  return blend(rgb(130, 130, 145), rgb(40, 40, 52), r / c);
}

// Writes skin.xml and its bitmaps into the rig's default skin folder.
inline void writeEveryElementSkin(SkinRig& r) {
  // The painter is called with x and y counted from the top left, so in the stacked pictures below
  // the first frame is the one with the smallest y.
  auto bmp = [&](const char* name, long w, long h, std::function<CColor(long, long)> f) {
    r.writeFile(name, bmpBytes(w, h, f));
  };
  // The largest sum of coordinates is 479 + 299 = 778, so dividing by 780 keeps the diagonal
  // shading below 1.
  bmp("bg.bmp", 480, 300,
      [](long x, long y) { return blend(rgb(28, 36, 52), rgb(62, 46, 72), (x + y) / 780.f); });
  bmp("handle.bmp", 12, 20, [](long x, long y) {
    return (x == 0 || y == 0 || x == 11 || y == 19) ? rgb(240, 240, 240) : rgb(180, 60, 60);
  });
  bmp("vhandle.bmp", 20, 12, [](long x, long y) {
    return (x == 0 || y == 0 || x == 19 || y == 11) ? rgb(240, 240, 240) : rgb(60, 140, 200);
  });
  // Two pictures of the whole track: filled above empty (a fill slider shows the first picture
  // before its handle and the second after it).
  bmp("track.bmp", 160, 40, [](long x, long y) {
    // Taking y modulo 20 gives both halves the same two-pixel border at top and bottom; only the
    // inside differs between filled and empty.
    const bool edge = (y % 20) < 2 || (y % 20) > 17;
    if (y >= 20) return edge ? rgb(90, 90, 100) : rgb(30, 30, 36);
    return edge ? rgb(90, 90, 100) : blend(rgb(40, 160, 90), rgb(200, 220, 80), x / 160.f);
  });
  // A negative value leaves the indicator out, since the knob using this face has dot.bmp as its
  // handle to mark the position.
  bmp("knobface.bmp", 40, 40, [](long x, long y) { return knobPixel(x, y, 40, -1.f); });
  bmp("dot.bmp", 6, 6, [](long, long) { return rgb(255, 200, 60); });
  // There are 31 square frames, one above the other. The whole-number division y / 40 picks the
  // frame, 0 to 30, and dividing by 30 makes the last one exactly 1: row 620 is in frame 15, so v
  // = 0.5 and the indicator points up.
  bmp("strip.bmp", 40, 40 * 31,
      [](long x, long y) { return knobPixel(x, y % 40, 40, (y / 40) / 30.f); });
  bmp("onoff.bmp", 40, 40, [](long x, long y) {
    // Two frames of 20 rows each, off above on; the border test uses y % 20 so that each frame
    // gets its own outline.
    const bool on = y >= 20;
    return (x < 2 || x > 37 || y % 20 < 2 || y % 20 > 17)
               ? rgb(200, 200, 200)
               : (on ? rgb(60, 200, 90) : rgb(70, 40, 40));
  });
  bmp("switch.bmp", 30, 60, [](long x, long y) {
    // f is 0, 1 or 2, giving blend 0, 0.5 and 1. The three frames have to match entries="3" in
    // both switches that use this bitmap.
    const long f = y / 20;  // three positions
    return (x < 2 || x > 27 || y % 20 < 2 || y % 20 > 17)
               ? rgb(200, 200, 200)
               : blend(rgb(40, 40, 90), rgb(120, 160, 250), f / 2.f);
  });
  bmp("kick.bmp", 50, 40, [](long x, long y) {
    return (x < 2 || x > 47 || y % 20 < 2 || y % 20 > 17)
               ? rgb(220, 220, 220)
               : (y < 20 ? rgb(90, 70, 20) : rgb(250, 190, 40));
  });
  // Each segment is six coloured rows and two dark ones, so 80 rows make the ten segments that
  // leds="10" asks for. A different height needs a different count in the skin.
  bmp("vuoff.bmp", 12, 80,
      [](long, long y) { return y % 8 < 6 ? rgb(30, 50, 30) : rgb(10, 10, 10); });
  // The gaps fall on the same rows as in vuoff.bmp, so lit and unlit segments line up. Rows 0 to
  // 23 are the top three segments, drawn red.
  bmp("vuon.bmp", 12, 80, [](long, long y) {
    return y % 8 < 6 ? (y < 24 ? rgb(250, 60, 40) : rgb(60, 240, 80)) : rgb(10, 10, 10);
  });
  bmp("about.bmp", 240, 120, [](long x, long y) {
    return (x < 3 || y < 3 || x > 236 || y > 116)
               ? rgb(250, 250, 250)
               : blend(rgb(20, 60, 90), rgb(90, 30, 60), y / 120.f);
  });
  // The elements are passed without a GUI node, unlike the Night document, which is written as a
  // whole file. Counting on from P_PATTERN = 0 puts P_MIX at 1, P_SWING at 2 and P_WET at 6, the
  // numbers the Night skin spells out, so a name inserted in the middle would shift those after
  // it. Several parameters are deliberately bound to more than one element, for example P_MIX to a
  // slider, a knob and a display.
  r.writeSkin(
      "<background filename=\"bg.bmp\"/>"
      "<CONSTANTS>ROW1 = 20, ROW2 = 110, ROW3 = 200\nP_PATTERN = 0, P_MIX, P_SWING, P_UNIT, "
      "P_SNAP, P_DRY, P_WET, P_TRANSPORT</CONSTANTS>"
      "<let lockids=\"0\"/>"
      "<slider x=\"20\" y=\"ROW1\" len=\"160\" id=\"P_MIX\" bitmap_bk=\"track.bmp\" xoff=\"0\" "
      "yoff=\"0\" bitmap_handle=\"handle.bmp\"/>"
      "<slider x=\"20\" y=\"ROW1 + 30\" len=\"160\" id=\"P_DRY\" fillstart=\"1\" "
      "bitmap_bk=\"track.bmp\" bitmap_handle=\"handle.bmp\"/>"
      "<slider x=\"20\" y=\"ROW1 + 60\" len=\"160\" id=\"P_WET\" fillstart=\"1\" centered=\"1\" "
      "bitmap_bk=\"track.bmp\" bitmap_handle=\"handle.bmp\"/>"
      "<slider x=\"200\" y=\"ROW1\" len=\"80\" id=\"P_SWING\" style=\"2\" "
      "bitmap_handle=\"vhandle.bmp\"/>"
      "<knob x=\"240\" y=\"ROW1\" w=\"40\" h=\"40\" id=\"P_SWING\" bitmap_bk=\"knobface.bmp\" "
      "xoff=\"0\" yoff=\"0\" bitmap_handle=\"dot.bmp\" transparent=\"yes\"/>"
      "<knob x=\"290\" y=\"ROW1\" w=\"40\" h=\"40\" id=\"P_MIX\" stackbmp=\"yes\" "
      "bitmap_handle=\"strip.bmp\" transparent=\"1\"/>"
      "<onoff x=\"340\" y=\"ROW1\" id=\"P_TRANSPORT\" bitmap_handle=\"onoff.bmp\"/>"
      "<vswitch x=\"390\" y=\"ROW1\" id=\"P_UNIT\" entries=\"3\" bitmap_handle=\"switch.bmp\"/>"
      "<hswitch x=\"430\" y=\"ROW1\" id=\"P_SNAP\" entries=\"3\" bitmap_handle=\"switch.bmp\"/>"
      "<kick x=\"340\" y=\"ROW1 + 50\" id=\"2052\" bitmap_handle=\"kick.bmp\"/>"
      "<autodisp x=\"20\" y=\"ROW2\" w=\"90\" h=\"18\" id=\"100\" link=\"P_MIX\" font=\"2\" "
      "fontcolor=\"E0F0FF\" backcolor=\"101018\" framecolor=\"8090A0\"/>"
      "<autodisp x=\"120\" y=\"ROW2\" w=\"90\" h=\"18\" id=\"101\" link=\"P_SWING\" "
      "style=\"128|4\" fontcolor=\"FFD040\" backcolor=\"202030\" framecolor=\"707090\" "
      "shadowcolor=\"000000\"/>"
      "<DispVMouse x=\"220\" y=\"ROW2\" w=\"90\" h=\"18\" id=\"102\" param=\"P_DRY\" halign=\"2\" "
      "fontcolor=\"80FF80\" backcolor=\"0A200A\" framecolor=\"40A040\"/>"
      "<display x=\"320\" y=\"ROW2\" w=\"140\" h=\"18\" id=\"103\" text=\"Tidemill1 skin\" "
      "transparent=\"\" font=\"1\" txtface=\"1\" fontcolor=\"FFFFFF\"/>"
      "<anydisp x=\"20\" y=\"ROW2 + 30\" w=\"190\" h=\"18\" fontcolor=\"C0C0C0\" "
      "backcolor=\"000000\" framecolor=\"404040\"/>"
      "<optionmenu x=\"220\" y=\"ROW2 + 30\" w=\"110\" h=\"18\" id=\"P_SNAP\" fontcolor=\"FFFFFF\" "
      "backcolor=\"303048\" framecolor=\"9090C0\">"
      "<list><entry>At once</entry><entry>Pattern "
      "end</entry><entry>Quarter</entry><entry>Eighth</entry></list></optionmenu>"
      "<skinselector x=\"340\" y=\"ROW2 + 30\" w=\"120\" h=\"18\" fontcolor=\"FFFFFF\" "
      "backcolor=\"483030\" framecolor=\"C09090\"/>"
      "<vumeter x=\"20\" y=\"ROW3\" id=\"2058\" leds=\"10\" style=\"2\" bitmap_off=\"vuoff.bmp\" "
      "bitmap_on=\"vuon.bmp\"/>"
      "<vumeter x=\"40\" y=\"ROW3\" id=\"2059\" leds=\"10\" style=\"2\" bitmap_off=\"vuoff.bmp\" "
      "bitmap_on=\"vuon.bmp\"/>"
      // The label first: the about box's click area lies above it.
      "<display x=\"380\" y=\"ROW3 + 50\" w=\"80\" h=\"30\" id=\"104\" text=\"about\" "
      "transparent=\"\" halign=\"1\" fontcolor=\"FFFFFF\"/>"
      "<about x=\"380\" y=\"ROW3 + 50\" w=\"80\" h=\"30\" bitmap_pop=\"about.bmp\"/>"
      "<update src=\"P_MIX\" dst=\"100\"/>"
      "<BRK/>");
}

// The document of the Night skin, whose wizard menu reads the file presetsSource.
inline std::string nightSkinDocument(const std::string& presetsSource) {
  // presetsSource goes into the attribute unescaped, so it must not contain a double quote, an
  // ampersand or a less-than sign, or the document would no longer be well-formed.
  return "<GUI><background filename=\"bg.bmp\"/>"
         "<CONSTANTS>P_MIX = 1, P_SWING = 2, P_WET = 6</CONSTANTS>"
         "<display x=\"20\" y=\"20\" w=\"440\" h=\"30\" id=\"100\" text=\"Night skin\" "
         "font=\"1\" halign=\"1\" transparent=\"\" fontcolor=\"90FFB0\"/>"
         "<knob x=\"60\" y=\"80\" w=\"60\" h=\"60\" id=\"P_MIX\" bitmap_bk=\"knobface.bmp\" "
         "xoff=\"0\" yoff=\"0\" bitmap_handle=\"dot.bmp\" transparent=\"1\"/>"
         "<knob x=\"160\" y=\"80\" w=\"60\" h=\"60\" id=\"P_SWING\" bitmap_bk=\"knobface.bmp\" "
         "xoff=\"0\" yoff=\"0\" bitmap_handle=\"dot.bmp\" transparent=\"1\"/>"
         "<autodisp x=\"50\" y=\"150\" w=\"80\" h=\"18\" id=\"101\" link=\"P_MIX\" "
         "fontcolor=\"90FFB0\" backcolor=\"06140E\" framecolor=\"3C8C64\"/>"
         "<autodisp x=\"150\" y=\"150\" w=\"80\" h=\"18\" id=\"102\" link=\"P_SWING\" "
         "fontcolor=\"90FFB0\" backcolor=\"06140E\" framecolor=\"3C8C64\"/>"
         "<wizard x=\"280\" y=\"90\" w=\"160\" h=\"18\" source=\"" +
         presetsSource +
         "\" fontcolor=\"FFFFFF\" backcolor=\"1C3C2C\" framecolor=\"90FFB0\"/>"
         "<skinselector x=\"280\" y=\"130\" w=\"160\" h=\"18\" fontcolor=\"FFFFFF\" "
         "backcolor=\"1C2C3C\" framecolor=\"90B0FF\"/>"
         "</GUI>";
}

// A second skin, "Night", into the rig's skins folder: the same size, another look, a wizard
// menu on the presets file named presetsSource (nightPresets), and the skin selector.
inline void writeNightSkin(SkinRig& r, const std::string& presetsSource) {
  // The same bitmap names as in the default skin can be used here, because these files go into the
  // folder of the skin "Night".
  auto bmp = [&](const char* name, long w, long h, std::function<CColor(long, long)> f) {
    r.writeSkinFile("Night", name, bmpBytes(w, h, f));
  };
  // The grid test comes first and returns early, so every fortieth row and column is a plain line
  // over the vertical shading.
  bmp("bg.bmp", 480, 300, [](long x, long y) {
    if (y % 40 == 0 || x % 40 == 0) return rgb(24, 60, 40);
    return blend(rgb(6, 20, 14), rgb(10, 44, 30), y / 300.f);
  });
  bmp("knobface.bmp", 60, 60, [](long x, long y) { return knobPixel(x, y, 60, -1.f); });
  bmp("dot.bmp", 8, 8, [](long, long) { return rgb(120, 255, 160); });
  r.writeSkinFile("Night", "skin.xml", nightSkinDocument(presetsSource));
}

// The wizard presets the Night skin offers.
inline const char* nightPresets() {
  // The parameter names are constants declared in nightSkinDocument, so the two texts must agree.
  // P_WET has no control in that skin and appears there only as a constant. The text is just
  // returned here: writeNightSkin does not write it, so the caller has to store it under
  // presetsSource.
  return "<settings>"
         "<PRESET name=\"Gentle swing\"><SET param=\"P_SWING\" value=\"0.25\"/>"
         "<SET param=\"P_MIX\" value=\"0.5\"/></PRESET>"
         "<PRESET name=\"Hard swing\"><SET param=\"P_SWING\" value=\"0.9\"/>"
         "<SET param=\"P_MIX\" value=\"1\"/><SET param=\"P_WET\" value=\"1\"/></PRESET>"
         "</settings>";
}

}  // namespace skintest
