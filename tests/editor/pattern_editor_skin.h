// A small skin for the pattern editor, written by the tests: the three lane views, every pattern
// control and the six meters, with bitmaps drawn by code. Used headless and, through the built
// plug-in, in a real window.
#pragma once

#include <functional>
#include <string>

#include "tests/skin/skin_test_rig.h"

namespace editortest {

using skintest::bmpBytes;
using skintest::rgb;
using VSTGUI::CColor;

// Where things are in the window (frame coordinates).
struct PatternSkin {
  static constexpr long kWidth = 700, kHeight = 300;
  static constexpr long kLaneLeft = 20, kLaneTop = 20, kLaneHeight = 101;  // lane 0
  static constexpr long kLane1Top = 130, kLane2Top = 180, kSmallLaneHeight = 41;
  static constexpr long kRow = 240;
  static constexpr long kSelectorLeft = 20;  // 2067, 2068 and 2069: 16 cells of 10 pixels
  static constexpr long kFewerStepsLeft = 300, kMoreStepsLeft = 330, kApplyLeft = 360;
  static constexpr long kMeterLeft = 604, kMeterTop = 20;  // 15 pixels apart, 12 x 80
  // The column of the lane-0 view at window x, and back.
  static long laneX(int column) { return kLaneLeft + column; }
  // The window row at which a drag in the lane-0 view reads level v (a multiple of 0.01).
  static long laneY(float v) { return kLaneTop + static_cast<long>((1.f - v) * 100.f + 0.5f); }
};

// The elements, as they appear inside <GUI>; laneElement is the lane-0 view's element.
inline std::string patternSkinElements(const std::string& laneElement =
                                           "<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"101\" id=\"4096\"/>") {
  std::string meters;
  for (int k = 0; k < 6; k++)
    meters += "<vumeter x=\"" + std::to_string(PatternSkin::kMeterLeft + 15 * k) +
              "\" y=\"20\" id=\"" + std::to_string(2058 + k) +
              "\" leds=\"10\" style=\"2\" bitmap_off=\"vuoff.bmp\" bitmap_on=\"vuon.bmp\"/>";
  const char* style = " fontcolor=\"E0E0E0\" backcolor=\"202030\" framecolor=\"606080\"";
  return "<background filename=\"bg.bmp\"/>" + laneElement +
         "<envdisp x=\"20\" y=\"130\" w=\"576\" h=\"41\" id=\"4097\"/>"
         "<envdisp x=\"20\" y=\"180\" w=\"576\" h=\"41\" id=\"4098\"/>" +
         meters +
         "<hswitch x=\"20\" y=\"240\" id=\"2067\" entries=\"16\" bitmap_handle=\"select.bmp\"/>"
         "<hswitch x=\"20\" y=\"256\" id=\"2068\" entries=\"16\" bitmap_handle=\"select.bmp\"/>"
         "<hswitch x=\"20\" y=\"272\" id=\"2069\" entries=\"16\" bitmap_handle=\"select.bmp\"/>"
         "<onoff x=\"200\" y=\"240\" id=\"2064\" bitmap_handle=\"onoff.bmp\"/>"
         "<onoff x=\"230\" y=\"240\" id=\"2070\" bitmap_handle=\"onoff.bmp\"/>"
         "<onoff x=\"260\" y=\"240\" id=\"2050\" bitmap_handle=\"onoff.bmp\"/>"
         "<kick x=\"300\" y=\"240\" id=\"2052\" bitmap_handle=\"kick.bmp\"/>"
         "<kick x=\"330\" y=\"240\" id=\"2053\" bitmap_handle=\"kick.bmp\"/>"
         "<kick x=\"360\" y=\"240\" id=\"2071\" bitmap_handle=\"kick.bmp\"/>"
         "<display x=\"400\" y=\"240\" w=\"30\" h=\"14\" id=\"2065\"" + style + "/>"
         "<display x=\"440\" y=\"240\" w=\"30\" h=\"14\" id=\"2066\"" + style + "/>"
         "<optionmenu x=\"480\" y=\"240\" w=\"60\" h=\"14\" id=\"2049\"" + style +
         "><list><entry>1</entry><entry>2</entry><entry>3</entry><entry>4</entry></list></optionmenu>"
         "<optionmenu x=\"550\" y=\"240\" w=\"60\" h=\"14\" id=\"2051\"" + style +
         "><list><entry>0</entry><entry>1</entry><entry>2</entry><entry>3</entry></list></optionmenu>"
         "<optionmenu x=\"480\" y=\"260\" w=\"120\" h=\"14\" id=\"2055\"" + style +
         "><list><entry>copy</entry><entry>paste</entry><entry>invert</entry><entry>hold</entry>"
         "<entry>smooth</entry><entry>rotate</entry><entry>rotate</entry><entry>reverse</entry>"
         "<entry>shuffle</entry><entry>steps</entry><entry>decays</entry><entry>glides</entry>"
         "<entry>normalise</entry></list></optionmenu>"
         "<vswitch x=\"620\" y=\"240\" id=\"2048\" entries=\"4\" bitmap_handle=\"mode.bmp\"/>";
}

// Writes every bitmap of the skin with write(name, bytes).
inline void writePatternSkinBitmaps(const std::function<void(const std::string&, const std::string&)>& write) {
  auto bmp = [&](const char* name, long w, long h, std::function<CColor(long, long)> f) {
    write(name, bmpBytes(w, h, f));
  };
  bmp("bg.bmp", PatternSkin::kWidth, PatternSkin::kHeight, [](long x, long y) {
    return rgb(24 + static_cast<int>(x / 40), 28, 40 + static_cast<int>(y / 20));
  });
  // 16 frames of 160 x 12: frame k has cell k lit.
  bmp("select.bmp", 160, 16 * 12, [](long x, long y) {
    const long frame = y / 12, cell = x / 10;
    if (x % 10 == 0 || y % 12 == 0) return rgb(90, 90, 110);
    return cell == frame ? rgb(250, 200, 60) : rgb(40, 40, 56);
  });
  bmp("onoff.bmp", 20, 24, [](long x, long y) {
    if (x == 0 || x == 19 || y % 12 == 0 || y % 12 == 11) return rgb(200, 200, 200);
    return y >= 12 ? rgb(60, 200, 90) : rgb(70, 40, 40);
  });
  bmp("kick.bmp", 24, 24, [](long x, long y) {
    if (x == 0 || x == 23 || y % 12 == 0 || y % 12 == 11) return rgb(220, 220, 220);
    return y < 12 ? rgb(90, 70, 20) : rgb(250, 190, 40);
  });
  bmp("mode.bmp", 20, 48, [](long x, long y) {
    if (x == 0 || x == 19 || y % 12 == 0) return rgb(200, 200, 200);
    return rgb(40, 60 + static_cast<int>(y / 12) * 50, 120);
  });
  bmp("vuoff.bmp", 12, 80, [](long, long y) { return y % 8 < 6 ? rgb(30, 50, 30) : rgb(10, 10, 10); });
  bmp("vuon.bmp", 12, 80, [](long, long y) {
    return y % 8 < 6 ? (y < 24 ? rgb(250, 60, 40) : rgb(60, 240, 80)) : rgb(10, 10, 10);
  });
}

}  // namespace editortest
