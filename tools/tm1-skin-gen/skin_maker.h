// What a skin is made of while the generator builds it: the background picture with its baked
// panels and labels, the other bitmaps by file name, and the elements of skin.xml in order. The
// widgets below paint a control's pictures in the skin's theme and write its element, so that a
// skin's layout reads as a list of controls at their places.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/tm1-skin-gen/canvas.h"

namespace skingen {

// The look of a skin.
struct Theme {
  CColor background, panel, panelEdge, field, fieldEdge;
  CColor text, caption, accent, accentDim, accentText, second, secondDim;
  CColor meterLow, meterMid, meterHigh, meterOff;
  CColor knobBody, knobEdge, knobTrack;
  std::string displayFontColor, menuFontColor;  // RRGGBB for the run-time texts
  int captionSize;                              // pixels, the labels above controls
  int valueFont;                                // toolkit font id of value displays
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

class SkinMaker {
 public:
  SkinMaker(int width, int height, const Theme& theme);

  const Theme& theme() const { return t; }
  Canvas& background() { return back; }

  // Painting on the background.
  void panel(const CRect& r, const std::string& title = "");
  void caption(const std::string& s, const CRect& r, CHoriTxtAlign align = VSTGUI::kLeftText);
  void field(const CRect& r);

  // Elements. Numbers are written as whole numbers.
  void element(const std::string& name, const Attributes& attributes,
               const std::vector<std::string>& entries = {});
  static std::string n(long v) { return std::to_string(v); }

  // A bitmap of the skin; the same name is painted once.
  bool hasBitmap(const std::string& name) const { return bitmaps.count(name) != 0; }
  void addBitmap(const std::string& name, const Canvas& c);

  // Controls: each paints what it needs and writes its element.
  // A knob of size x size from the shared strip, with the value display under it.
  void knob(long id, int x, int y, int size);
  // A horizontal fill slider len long and height high.
  void fillSlider(long id, int x, int y, int len, int height);
  // A row of segments, one lit per position: an hswitch of labels.size() positions.
  void segments(const std::string& element, long id, int x, int y, int segmentWidth, int height,
                const std::vector<std::string>& labels, const std::string& bitmap,
                bool secondAccent = false);
  // A row of small lamps, one lit per position (a display of a position).
  void lamps(long id, int x, int y, int cellWidth, int height, int count, const std::string& bitmap);
  void onOff(long id, int x, int y, int w, int h, const std::string& label, const std::string& bitmap);
  void kick(long id, int x, int y, int w, int h, const std::string& label, const std::string& bitmap);
  // A text display over a recessed field: autodisp when link is not negative, else display.
  void valueDisplay(long id, long link, const CRect& r, int font = -1);
  // An option menu, skin selector or wizard over a field with an arrow.
  void menu(const std::string& element, long id, const CRect& r,
            const std::vector<std::string>& entries, const Attributes& extra = {});
  void meter(long id, int x, int y, int w, int h, int leds, const std::string& prefix);

  // Writes skin.xml and the bitmaps into folder; false when a file cannot be written.
  bool write(const std::string& folder) const;

 private:
  Theme t;
  Canvas back;
  std::map<std::string, Canvas> bitmaps;
  std::string xml;
};

}  // namespace skingen
