/*
 * Builds a skin in memory and then writes it out as XML and bitmaps. The control methods paint
 * what does not move onto the shared background, paint the control's frames into a named bitmap if
 * that name is not known yet, and append an element that refers to it. Elements keep the order of
 * the calls. Nothing reaches the disk until write, which takes the background as it stands then.
 */
#include "tools/tm1-skin-gen/skin_maker.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace VSTGUI;

namespace skingen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Both ends are included, so 61 frames give 60 steps, and frame 30 is exactly the middle.
constexpr int kKnobFrames = 61;  // 0 to 100 % in steps of 1/60

// Works character by character, so an ampersand it has just written is not escaped again. Text
// that already holds an entity would be: "&amp;" becomes "&amp;amp;". Apostrophes can stay because
// attributes are put in double quotes.
std::string escaped(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '&') out += "&amp;";
    else if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else if (ch == '"') out += "&quot;";
    else out += ch;
  }
  return out;
}

}  // namespace

SkinMaker::SkinMaker(int width, int height, const Theme& theme)
    : t(theme), back(width, height, theme.background) {
  // Stores a copy that is still only the plain fill. It reserves the name in the list of files,
  // and write puts the finished background in its place.
  addBitmap("background.bmp", back);  // painted on until write
  element("background", {{"filename", "background.bmp"}});
}

void SkinMaker::panel(const CRect& r, const std::string& title) {
  back.field(r, 6, t.panel, t.panelEdge);
  if (!title.empty()) {
    TextStyle s{kSystemFont, t.captionSize + 1, kBoldFace, t.caption};
    back.text(title, CRect(r.left + 10, r.top + 4, r.right - 10, r.top + 20), s, kLeftText);
  }
}

void SkinMaker::caption(const std::string& s, const CRect& r, CHoriTxtAlign align) {
  back.text(s, r, TextStyle{kNormalFont, t.captionSize, kBoldFace, t.caption}, align);
}

void SkinMaker::field(const CRect& r) { back.field(r, 4, t.field, t.fieldEdge); }

// Values and entries are escaped, but element names and attribute keys are written as given and
// must be valid XML names. Without entries the element closes itself and has no list.
void SkinMaker::element(const std::string& name, const Attributes& attributes,
                        const std::vector<std::string>& entries) {
  xml += "  <" + name;
  for (const auto& [key, value] : attributes) xml += " " + key + "=\"" + escaped(value) + "\"";
  if (entries.empty()) {
    xml += "/>\n";
    return;
  }
  xml += ">\n    <list>\n";
  for (const std::string& e : entries) xml += "      <entry>" + escaped(e) + "</entry>\n";
  xml += "    </list>\n  </" + name + ">\n";
}

// Keeps a copy, so painting on c afterwards does not change the stored bitmap.
void SkinMaker::addBitmap(const std::string& name, const Canvas& c) { bitmaps.emplace(name, c); }

// The strip is named by size alone, so knobs of one size share it whatever their id. The frames
// are stacked downwards, from the lowest value at the top to the highest at the bottom.
void SkinMaker::knob(long id, int x, int y, int size) {
  const std::string name = "knob" + n(size) + ".bmp";
  if (!hasBitmap(name)) {
    Canvas strip(size, size * kKnobFrames, t.panel);
    for (int f = 0; f < kKnobFrames; f++) {
      const double v = f / double(kKnobFrames - 1);
      const double cx = size / 2.0, cy = f * size + size / 2.0;
      // With a ring 3 pixels thick, the outer edge stays 2.5 pixels inside the frame and does not
      // reach the neighbouring frames.
      const double radius = size / 2.0 - 4;
      // The pointer turns clockwise through 270 degrees: v = 0 gives 225 degrees (lower left), 0.5
      // gives 90 (straight up) and 1 gives -45 (lower right).
      const double start = 225 * kPi / 180, end = start - 270 * kPi / 180 * v;
      strip.arc(cx, cy, radius, 3, -45 * kPi / 180, start, t.knobTrack);
      if (v > 0) strip.arc(cx, cy, radius, 3, end, start, t.accent);
      strip.circle(cx, cy + 1, radius - 5, mix(t.knobEdge, rgb(0, 0, 0), 0.5));  // shadow
      strip.circle(cx, cy, radius - 5, t.knobEdge);
      strip.circle(cx, cy, radius - 6.5, t.knobBody);
      // The sine is subtracted because angles count with y up while rows count down. At size 48
      // the pointer runs from 5 to 11 pixels off the centre.
      const double px = cx + (radius - 9) * std::cos(end), py = cy - (radius - 9) * std::sin(end);
      const double qx = cx + (radius * 0.25) * std::cos(end), qy = cy - (radius * 0.25) * std::sin(end);
      strip.line(qx, qy, px, py, 2.5, t.text);
    }
    addBitmap(name, strip);
  }
  element("knob", {{"x", n(x)}, {"y", n(y)}, {"w", n(size)}, {"h", n(size)}, {"id", n(id)},
                   {"stackbmp", "y"}, {"bitmap_handle", name}});
}

void SkinMaker::fillSlider(long id, int x, int y, int len, int height) {
  // The track depends on length and height but the handle on height only, so sliders of different
  // lengths can share a handle.
  const std::string track = "slider" + n(len) + "x" + n(height) + ".bmp";
  const std::string handle = "handle" + n(height) + ".bmp";
  if (!hasBitmap(track)) {
    Canvas c(len, 2 * height, t.panel);
    const double mid = height / 2.0;
    // Filled above, empty below.
    for (int k = 0; k < 2; k++) {
      const CColor fill = k == 0 ? t.accent : t.field;
      // The border is a larger bar with a smaller one laid over it, so this order matters. At
      // height 16 they cover rows 4 to 12 and 5 to 11, and 16 rows further down in the second
      // frame.
      c.roundRect(CRect(0, k * height + mid - 4, len, k * height + mid + 4), 4, t.fieldEdge);
      c.roundRect(CRect(1, k * height + mid - 3, len - 1, k * height + mid + 3), 3, fill);
    }
    addBitmap(track, c);
  }
  if (!hasBitmap(handle)) {
    Canvas c(8, height, t.text);
    c.fill(CRect(0, 0, 8, height), t.panel);
    c.roundRect(CRect(0, 0, 8, height), 3, t.text);
    c.fill(CRect(3, 3, 5, height - 3), t.knobBody);
    addBitmap(handle, c);
  }
  element("slider", {{"x", n(x)}, {"y", n(y)}, {"len", n(len)}, {"id", n(id)}, {"style", "9"},
                     {"fillstart", "1"}, {"bitmap_bk", track}, {"bitmap_handle", handle}});
}

// Paints one full row of segments for each possible choice, with segment f lit in row f. Four
// labels of 48 by 22 give a bitmap of 192 by 88. A known bitmap name is reused without comparing
// labels, sizes or colour, so different rows need different names.
void SkinMaker::segments(const std::string& elementName, long id, int x, int y, int segmentWidth,
                         int height, const std::vector<std::string>& labels,
                         const std::string& bitmap, bool secondAccent) {
  const int count = static_cast<int>(labels.size());
  if (!hasBitmap(bitmap)) {
    Canvas c(segmentWidth * count, height * count, t.panel);
    const CColor lit = secondAccent ? t.second : t.accent;
    for (int f = 0; f < count; f++)
      for (int s = 0; s < count; s++) {
        const CRect r(s * segmentWidth + 1, f * height + 1, (s + 1) * segmentWidth - 1,
                      (f + 1) * height - 1);
        const bool on = s == f;
        c.field(r, 3, on ? lit : t.field, on ? mix(lit, rgb(255, 255, 255), 0.3) : t.fieldEdge);
        c.text(labels[s], r, TextStyle{kNormalFont, t.captionSize + 1, kBoldFace, on ? t.accentText : t.caption});
      }
    addBitmap(bitmap, c);
  }
  element(elementName, {{"x", n(x)}, {"y", n(y)}, {"id", n(id)}, {"entries", n(count)},
                        {"bitmap_handle", bitmap}});
}

// Uses the same stacked frames as segments, one per lit position, but with small bars in place of
// labels. In a cell 24 pixels wide the bar runs from 3 to 21.
void SkinMaker::lamps(long id, int x, int y, int cellWidth, int height, int count,
                      const std::string& bitmap) {
  if (!hasBitmap(bitmap)) {
    Canvas c(cellWidth * count, height * count, t.panel);
    for (int f = 0; f < count; f++)
      for (int s = 0; s < count; s++) {
        const double cx = s * cellWidth + cellWidth / 2.0, cy = f * height + height / 2.0;
        const CRect bar(static_cast<CCoord>(cx - cellWidth / 2.0 + 3), static_cast<CCoord>(cy - 2),
                        static_cast<CCoord>(cx + cellWidth / 2.0 - 3), static_cast<CCoord>(cy + 2));
        c.roundRect(bar, 2, s == f ? t.second : t.secondDim);
      }
    addBitmap(bitmap, c);
  }
  element("hswitch", {{"x", n(x)}, {"y", n(y)}, {"id", n(id)}, {"entries", n(count)},
                      {"bitmap_handle", bitmap}});
}

// The upper half of the bitmap is the off state and the lower half the on state. The lamp ends at
// 13.5 pixels and the label starts at 18, so w must leave room for both.
void SkinMaker::onOff(long id, int x, int y, int w, int h, const std::string& label,
                      const std::string& bitmap) {
  if (!hasBitmap(bitmap)) {
    Canvas c(w, 2 * h, t.panel);
    for (int k = 0; k < 2; k++) {
      const CRect r(0, k * h, w, (k + 1) * h);
      c.field(CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), 4, t.field,
              k ? t.accent : t.fieldEdge);
      const double ly = r.top + h / 2.0;
      c.circle(10, ly, 3.5, k ? t.accent : t.accentDim);
      c.text(label, CRect(18, r.top, w - 4, r.bottom),
             TextStyle{kNormalFont, t.captionSize + 1, kBoldFace, k ? t.text : t.caption});
    }
    addBitmap(bitmap, c);
  }
  element("onoff", {{"x", n(x)}, {"y", n(y)}, {"id", n(id)}, {"bitmap_handle", bitmap}});
}

void SkinMaker::kick(long id, int x, int y, int w, int h, const std::string& label,
                     const std::string& bitmap) {
  if (!hasBitmap(bitmap)) {
    Canvas c(w, 2 * h, t.panel);
    for (int k = 0; k < 2; k++) {
      const CRect r(1, k * h + 1, w - 1, (k + 1) * h - 1);
      c.field(r, 4, k ? t.accent : mix(t.field, t.panelEdge, 0.6), k ? t.accent : t.fieldEdge);
      c.text(label, CRect(0, k * h, w, (k + 1) * h),
             TextStyle{kNormalFont, t.captionSize + 2, kBoldFace, k ? t.accentText : t.text});
    }
    addBitmap(bitmap, c);
  }
  element("kick", {{"x", n(x)}, {"y", n(y)}, {"id", n(id)}, {"bitmap_handle", bitmap}});
}

// A link of 0 or more gives an "autodisp" with a link attribute, any negative one a plain
// "display" without it; 0 is a valid link. The frame is painted here because the element is
// transparent.
void SkinMaker::valueDisplay(long id, long link, const CRect& r, int font) {
  field(r);
  Attributes a = {{"x", n(r.left)}, {"y", n(r.top)}, {"w", n(r.width())}, {"h", n(r.height())},
                  {"id", n(id)}};
  if (link >= 0) a.push_back({"link", n(link)});
  a.insert(a.end(), {{"font", n(font >= 0 ? font : t.valueFont)}, {"halign", "1"},
                     {"transparent", "1"}, {"fontcolor", t.displayFontColor}});
  element(link >= 0 ? "autodisp" : "display", a);
}

void SkinMaker::menu(const std::string& elementName, long id, const CRect& r,
                     const std::vector<std::string>& entries, const Attributes& extra) {
  field(r);
  back.arrowDown(r.right - 9, (r.top + r.bottom) / 2.0, 8, t.caption);
  // The element is 12 pixels narrower than its frame so that its centred text keeps clear of the
  // arrow. A frame from 26 to 206 gives an element ending at 194, with the arrow centred at 197.
  Attributes a = {{"x", n(r.left)}, {"y", n(r.top)}, {"w", n(r.width() - 12)}, {"h", n(r.height())}};
  if (id >= 0) a.push_back({"id", n(id)});
  a.insert(a.end(), extra.begin(), extra.end());
  a.insert(a.end(), {{"font", "3"}, {"txtface", "1"}, {"halign", "1"}, {"transparent", "1"},
                     {"fontcolor", t.menuFontColor}});
  element(elementName, a, entries);
}

void SkinMaker::meter(long id, int x, int y, int w, int h, int leds, const std::string& prefix) {
  const std::string on = prefix + "_on.bmp", off = prefix + "_off.bmp";
  // Testing one name is enough, as both pictures are added together.
  if (!hasBitmap(on)) {
    Canvas lit(w, h, t.field), unlit(w, h, t.field);
    const double step = h / double(leds);
    for (int i = 0; i < leds; i++) {
      // Rounding the edges instead of the step keeps errors from adding up. With 300 pixels and 24
      // LEDs the step is 12.5: the first LED spans 1 to 12, the second 14 to 24, and the last
      // still ends at 299.
      const int top = static_cast<int>(std::lround(i * step)) + 1;
      const int bottom = static_cast<int>(std::lround((i + 1) * step)) - 1;
      const double level = 1.0 - (i + 0.5) / leds;  // 1 at the top
      // Of 24 LEDs the top 3 get the high colour, the next 4 the middle one and the other 17 the
      // low one.
      const CColor c = level > 0.88 ? t.meterHigh : level > 0.7 ? t.meterMid : t.meterLow;
      const CRect r(1, top, w - 1, bottom);
      lit.roundRect(r, 1.5, c);
      unlit.roundRect(r, 1.5, t.meterOff);
    }
    addBitmap(on, lit);
    addBitmap(off, unlit);
  }
  element("vumeter", {{"x", n(x)}, {"y", n(y)}, {"id", n(id)}, {"leds", n(leds)}, {"style", "2"},
                      {"bitmap_off", off}, {"bitmap_on", on}});
}

bool SkinMaker::write(const std::string& folder) const {
  std::error_code error;
  // The error is not examined here: if the folder is missing, opening the files fails and put
  // returns false.
  std::filesystem::create_directories(folder, error);
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings out write errors that would otherwise stay hidden in the buffer.
    return static_cast<bool>(out.flush());
  };
  bool ok = put("skin.xml", "<GUI>\n" + xml + "</GUI>\n");
  for (const auto& [name, picture] : bitmaps)
    ok = put(name, (name == "background.bmp" ? back : picture).bmp()) && ok;
  return ok;
}

}  // namespace skingen
