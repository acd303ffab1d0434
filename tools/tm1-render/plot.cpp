/*
 * Gathers the levels of a render block by block into a fixed set of time columns and draws them as
 * a PNG. For each block addInput has to come before addOutput, which compares the output with the
 * stored input, marks beats from the transport's segments and moves the frame counter on. Once the
 * blocks are done, write picks a value axis that fits the columns and paints from back to front:
 * grid, output area, beat lines, traces, then axes and legend. Memory grows with the number of
 * columns and the block size, not with the length of the render.
 */
#include "tools/tm1-render/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/gui/cdrawcontext.h"

using namespace VSTGUI;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 560;
constexpr int kLeft = 70;  // the plot area inside the picture
constexpr int kRight = kWidth - 24;
constexpr int kTop = 64;
constexpr int kBottom = kHeight - 64;

const CColor kBackground = {255, 255, 255, 0};
const CColor kAxis = {40, 40, 40, 0};
const CColor kGrid = {226, 226, 226, 0};
const CColor kBeat = {200, 200, 200, 0};
const CColor kBar = {110, 110, 110, 0};
const CColor kInput = {40, 150, 60, 0};
const CColor kOutputFill = {178, 208, 240, 0};
const CColor kOutput = {30, 100, 190, 0};
const CColor kGain = {230, 110, 0, 0};
const CColor kText = {20, 20, 20, 0};

// The y pixel of a value on an axis from 0 to top.
CCoord yOf(double value, double top) {
  // Values above top are drawn at the upper edge instead of outside the plot. With top 1, a value
  // of 0.5 lands at 496 - 0.5 * 432 = 280.
  const double clamped = std::clamp(value, 0.0, top);
  return static_cast<CCoord>(std::lround(kBottom - clamped / top * (kBottom - kTop)));
}

// Changes the frame colour but not the line width, so a caller that widens the line has to set it
// back before the next thin one.
void line(CDrawContext& context, CCoord x1, CCoord y1, CCoord x2, CCoord y2, CColor color) {
  context.setFrameColor(color);
  context.moveTo(CPoint(x1, y1));
  context.lineTo(CPoint(x2, y2));
}

void text(CDrawContext& context, const std::string& string, CRect rect, CHoriTxtAlign align,
          CFont font = kNormalFont, CColor color = kText) {
  context.setFont(font);
  context.setFontColor(color);
  context.drawString(string.c_str(), rect, false, align);
}

}  // namespace

// One column per pixel of the plot area: 1256 - 70 = 1186.
const int GainPlot::kPlotColumns = kRight - kLeft;

// total is at least 1 and the table never has more columns than frames, so 100 frames give 100
// columns even if 1186 are asked for. The table's size is computed from total, so total has to be
// declared before table in the class.
GainPlot::GainPlot(int64_t totalFrames, int columns)
    : total(std::max<int64_t>(totalFrames, 1)),
      table(static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(columns, total)))) {}

// Copies the samples, because with --in-place the plug-in writes its output over the same buffers.
// The copy is replaced with every block and must hold at least as many frames as the addOutput
// call that follows.
void GainPlot::addInput(float* const* inputs, int channels, int frames) {
  inputChannels = channels;
  input.resize(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) input[c].assign(inputs[c], inputs[c] + frames);
}

void GainPlot::addOutput(float* const* outputs, int channels, int frames,
                         const std::vector<Transport::Segment>& segments, double quarterPerFrame) {
  // The gain sums need an input and an output channel of the same number: a mono input with a
  // stereo output compares the first channel only. The peaks still take in every channel.
  const int pairs = std::min(channels, inputChannels);
  // Frames beyond total have no column, so the tail of a block that overshoots the end is ignored.
  for (int i = 0; i < frames && done + i < total; ++i) {
    Column& column = columnOf(done + i);
    for (int c = 0; c < inputChannels; ++c) {
      const float in = input[c][i];
      // An infinite peak would push the whole axis to its limit, so samples that are not finite
      // are left out.
      if (std::isfinite(in)) column.inputPeak = std::max(column.inputPeak, std::fabs(in));
    }
    for (int c = 0; c < channels; ++c) {
      const float out = outputs[c][i];
      if (std::isfinite(out)) column.outputPeak = std::max(column.outputPeak, std::fabs(out));
    }
    for (int c = 0; c < pairs; ++c) {
      const double in = input[c][i], out = outputs[c][i];
      if (!std::isfinite(in) || !std::isfinite(out)) continue;
      // These sums over a column are what a least-squares gain needs: with out = 0.5 * in,
      // crossEnergy comes to half of inputEnergy. An output of opposite sign makes crossEnergy
      // negative.
      column.inputEnergy += in * in;
      column.crossEnergy += out * in;
    }
  }
  // A beat line where the song enters a new quarter note (or comes back to one, inside a loop).
  for (const Transport::Segment& segment : segments) {
    for (int i = 0; i < segment.frames; ++i) {
      const int64_t frame = done + segment.offset + i;
      if (frame >= total) break;
      // The small offset keeps rounding from delaying a beat: a position computed as 3.9999999999
      // counts as beat 4. Beats count from 0 at the start of the song.
      const int64_t beat =
          static_cast<int64_t>(std::floor(segment.ppq + i * quarterPerFrame + 1e-9));
      if (beat != lastBeat) {
        Column& column = columnOf(frame);
        const bool bar = beat % 4 == 0;
        // A column can cover several beats. A bar line replaces a beat line, but a beat never
        // replaces a line already there. Beat 6 is labelled bar 2, beat 3.
        if (bar || column.line == 0) {
          column.line = bar ? 2 : 1;
          column.bar = beat / 4 + 1;
          column.beat = static_cast<int>(beat % 4) + 1;
        }
        lastBeat = beat;
      }
    }
  }
  // Moved on only after both loops, as they count their frames from the start of this block.
  done += frames;
}

bool GainPlot::write(const std::string& path, const std::string& title, std::string& error) const {
  COffscreenContext context(nullptr, kWidth, kHeight, kBackground);
  if (!context.isValid()) {
    error = "cannot make the plot's picture";
    return false;
  }
  // The value axis runs from 0 to 1 (full scale), or higher when something rose above it.
  double top = 1.0;
  for (const Column& column : table) {
    top = std::max({top, static_cast<double>(column.inputPeak),
                    static_cast<double>(column.outputPeak),
                    column.gainKnown() ? column.gain() : 0.0});
  }
  // Rounds up to the next quarter, so a peak of 1.1 gives an axis up to 1.25. The cap of 64 keeps
  // one extreme gain from flattening everything else; yOf clamps what lies above it.
  top = std::min(std::ceil(top * 4.0) / 4.0, 64.0);
  const int count = static_cast<int>(table.size());
  auto xOf = [count](int column) {
    // Multiplying before dividing spreads the rounding over the width, and xOf(count) is exactly
    // kRight, so i + 1 is valid for the last column.
    return static_cast<CCoord>(kLeft + static_cast<int64_t>(column) * (kRight - kLeft) / count);
  };

  // Value grid and its labels.
  const double step = top <= 1.0 ? 0.25 : top <= 4.0 ? 0.5 : std::ceil(top / 8.0);
  for (double v = 0; v <= top + 1e-9; v += step) {
    const CCoord y = yOf(v, top);
    line(context, kLeft, y, kRight, y, kGrid);
    char label[16];
    std::snprintf(label, sizeof label, "%.2f", v);
    text(context, label, CRect(4, y - 8, kLeft - 8, y + 8), kRightText, kNormalFontSmall);
  }
  // Output level as a filled area, beat and bar lines over it, then the input and gain traces.
  context.setFillColor(kOutputFill);
  for (int i = 0; i < count; ++i) {
    const CCoord y = yOf(table[i].outputPeak, top);
    // The rectangle is at least one pixel wide, even where neighbouring columns fall on the same
    // x. Columns at level 0 draw nothing.
    if (y < kBottom) context.fillRect(CRect(xOf(i), y, std::max(xOf(i + 1), xOf(i) + 1), kBottom));
  }
  // Beats are labelled bar.beat when there is room for every one of them, else bars alone.
  CCoord beatSpacing = kRight - kLeft;
  // Finds the narrowest gap between neighbouring lines. Sixteen beats across 1186 pixels lie about
  // 74 apart and get labels; 32 beats lie about 37 apart, below the 48 needed, so only bars are
  // labelled.
  for (int i = 0, last = -1; i < count; ++i) {
    if (table[i].line == 0) continue;
    if (last >= 0) beatSpacing = std::min(beatSpacing, xOf(i) - xOf(last));
    last = i;
  }
  const bool beatLabels = beatSpacing >= 48;
  // Far enough to the left for the first label to pass the distance test.
  CCoord lastLabel = -1000;
  for (int i = 0; i < count; ++i) {
    if (table[i].line == 0) continue;
    const CCoord x = xOf(i);
    const bool bar = table[i].line == 2;
    line(context, x, kTop, x, kBottom, bar ? kBar : kBeat);
    // A tick under the axis, which stays visible where a trace runs along the line.
    line(context, x, kBottom, x, kBottom + (bar ? 8 : 4), kAxis);
    // Bars closer than 28 pixels to the last label keep their line and tick but go without a
    // number.
    if ((bar || beatLabels) && x - lastLabel >= 28) {
      std::string label = std::to_string(table[i].bar);
      if (beatLabels) label += "." + std::to_string(table[i].beat);
      text(context, label, CRect(x - 24, kBottom + 8, x + 24, kBottom + 24), kCenterText,
           bar ? kNormalFont : kNormalFontSmall);
      lastLabel = x;
    }
  }
  context.setLineWidth(1);
  // Draws one curve through the middle of the columns. Where known says no, the pen lifts, so the
  // curve has a gap instead of a line across columns without a value.
  auto trace = [&](CColor color, auto value, auto known) {
    bool pen = false;
    context.setFrameColor(color);
    for (int i = 0; i < count; ++i) {
      if (!known(table[i])) {
        pen = false;
        continue;
      }
      const CPoint point((xOf(i) + xOf(i + 1)) / 2, yOf(value(table[i]), top));
      if (pen) {
        context.lineTo(point);
      } else {
        context.moveTo(point);
      }
      pen = true;
    }
  };
  auto always = [](const Column&) { return true; };
  trace(
      kOutput, [](const Column& c) { return static_cast<double>(c.outputPeak); }, always);
  trace(
      kInput, [](const Column& c) { return static_cast<double>(c.inputPeak); }, always);
  // The gain goes on last and thicker, so it stays visible over the level traces. Columns without
  // a known gain leave gaps in it.
  context.setLineWidth(2);
  trace(
      kGain, [](const Column& c) { return c.gain(); },
      [](const Column& c) { return c.gainKnown(); });
  context.setLineWidth(1);

  // Axes, their labels, the title and the legend.
  line(context, kLeft, kTop, kLeft, kBottom, kAxis);
  line(context, kLeft, kBottom, kRight, kBottom, kAxis);
  text(context, "level (peak, 1 = full scale) / gain", CRect(8, kTop - 22, 400, kTop - 6),
       kLeftText, kNormalFontSmall);
  text(context,
       beatLabels ? "bar.beat (dark lines: bars, light lines: beats)"
                  : "bar (dark lines: bars, light lines: beats)",
       CRect(kLeft, kBottom + 28, kRight, kBottom + 48), kCenterText, kNormalFontSmall);
  text(context, title, CRect(kLeft, 8, kRight, 28), kLeftText, kSystemFont);

  struct Entry {
    CColor color;
    bool filled;
    const char* name;
  } legend[] = {{kInput, false, "input level"},
                {kGain, false, "gain (output / input)"},
                {kOutput, true, "output level"}};
  CCoord x = kRight - 470;
  for (const Entry& entry : legend) {
    const CCoord y = kTop - 14;
    if (entry.filled) {
      context.setFillColor(kOutputFill);
      context.fillRect(CRect(x, y - 5, x + 24, y + 6));
    }
    // The sample strokes use the same widths as the traces, and the filled entry gets its outline
    // colour over the area colour.
    context.setLineWidth(entry.color == kGain ? 2 : 1);
    line(context, x, y, x + 24, y, entry.color);
    context.setLineWidth(1);
    text(context, entry.name, CRect(x + 30, y - 8, x + 170, y + 8), kLeftText);
    x += 160;
  }

  if (!context.writePng(path.c_str())) {
    error = "cannot write the plot " + path;
    return false;
  }
  return true;
}

// Builds the heading from the file names without their folders. It divides by options.rate, which
// parseOptions keeps at 1 or more.
std::string plotTitle(const Options& options, int64_t frames) {
  const size_t slash = options.plugin.find_last_of('/');
  const std::string plugin =
      slash == std::string::npos ? options.plugin : options.plugin.substr(slash + 1);
  const double seconds = static_cast<double>(frames) / options.rate;
  const char* input = !options.inFile.empty()           ? options.inFile.c_str()
                      : options.signal == Signal::noise ? "noise"
                      : options.signal == Signal::dc    ? "DC"
                                                        : "440 Hz tone";
  std::string source = input;
  if (!options.inFile.empty()) {
    const size_t at = source.find_last_of('/');
    if (at != std::string::npos) source = source.substr(at + 1);
  }
  char title[512];
  // A 4/4 bar lasts 240 / tempo seconds, so 8 seconds at 120 BPM are 4 bars.
  const double bars = seconds * options.tempo / 240.0;
  // Long file names are cut to fit the buffer, and snprintf still ends the text with a zero.
  std::snprintf(title, sizeof title, "%s: %.4g %s (%.2f s) at %.4g BPM%s, %.0f Hz, input %s",
                plugin.c_str(), bars, bars == 1.0 ? "bar" : "bars", seconds, options.tempo,
                options.stopped ? " (stopped)" : "", options.rate, source.c_str());
  return title;
}
