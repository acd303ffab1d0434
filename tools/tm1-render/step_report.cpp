/*
 * Gathers the render into cells of an eighth of a sixteenth note, then prints them twice: a line
 * per sixteenth and a strip of gain characters per bar. Each block goes through addInput() and
 * then addOutput(), which pairs its frames with the input levels just stored. Cells and the last
 * song position carry over between blocks, so one cell can collect frames from several. print()
 * only reads what was gathered.
 */
#include "tools/tm1-render/step_report.h"

#include <algorithm>
#include <cmath>
#include <string>

void StepReport::addInput(float* const* inputs, int channels, int frames) {
  // Clears the previous block's levels, as the loop below only raises them to the loudest channel.
  inputLevel.assign(static_cast<size_t>(frames), 0.0f);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) {
      const float value = std::fabs(inputs[c][i]);
      if (std::isfinite(value)) inputLevel[i] = std::max(inputLevel[i], value);
    }
}

void StepReport::addOutput(const std::vector<Transport::Segment>& segments,
                           double quarterPerFrame, const std::vector<float*>& outputs) {
  for (const Transport::Segment& segment : segments) {
    // A segment that starts behind the last frame follows a loop's wrap: a new pass.
    bool newPass = segment.ppq < lastPpq;
    for (int i = 0; i < segment.frames; ++i) {
      const int frame = segment.offset + i;
      const double ppq = segment.ppq + i * quarterPerFrame;
      // A quarter holds 32 cells, so ppq 1.5 gives index 48. The small addend keeps a position
      // that rounding left just under a cell boundary from falling into the cell before.
      const int64_t index =
          static_cast<int64_t>(std::floor(ppq * 4.0 * kCellsPerSixteenth + 1e-9));
      // Only the latest cell is compared, so a repeated loop gets new cells for the same indices;
      // newPass forces one even when the wrap lands on the same index.
      if (cells_.empty() || cells_.back().index != index || newPass) {
        cells_.push_back({index, 0.0f, 0.0f, newPass});
      }
      newPass = false;
      Cell& cell = cells_.back();
      if (static_cast<size_t>(frame) < inputLevel.size())
        cell.inputPeak = std::max(cell.inputPeak, inputLevel[frame]);
      for (float* channel : outputs) {
        const float value = std::fabs(channel[frame]);
        if (std::isfinite(value)) {
          cell.outputPeak = std::max(cell.outputPeak, value);
        } else {
          // Counts samples, not frames: one frame that is bad in two channels adds 2. Such samples
          // stay out of the peak.
          ++nonFinite;
        }
      }
      lastPpq = ppq;
    }
  }
}

char StepReport::gainChar(float inputPeak, float outputPeak) {
  // Written as a negation so that a NaN peak ends here too, as well as zero.
  if (!(inputPeak > 0)) return '?';
  const double gain = outputPeak / inputPeak;
  // The thresholds fall, so the first match wins: output 0.3 over input 0.5 is 0.6, which gives
  // '='.
  if (gain >= 0.707946) return '#';  // -3 dB
  if (gain >= kOpenGain) return '=';
  if (gain >= 0.251189) return '-';  // -12 dB
  if (gain >= 0.1) return ':';       // -20 dB
  if (gain >= 0.01) return '.';      // -40 dB
  return '_';
}

namespace {

std::string levelText(float peak) {
  char text[16];
  if (peak > 0) {
    std::snprintf(text, sizeof text, "%7.2f", 20.0 * std::log10(peak));
  } else {
    std::snprintf(text, sizeof text, "%7s", "-inf");
  }
  return text;
}

constexpr int kSixteenthsPerBar = 16;  // 4/4

}  // namespace

void StepReport::print(std::FILE* out) const {
  constexpr int kCellsPerBar = kCellsPerSixteenth * kSixteenthsPerBar;
  std::fprintf(out,
               "Output per sixteenth note (bar.beat.sixteenth, peak in dBFS and linear, open: the "
               "share of the sixteenth at a gain of -6 dB or more):\n");
  for (size_t first = 0; first < cells_.size();) {
    const int64_t sixteenth = cells_[first].index / kCellsPerSixteenth;
    size_t end = first + 1;
    // A pass start ends the group, so a sixteenth cut by a loop's wrap prints one line per pass.
    while (end < cells_.size() && !cells_[end].passStart &&
           cells_[end].index / kCellsPerSixteenth == sixteenth)
      ++end;
    float peak = 0;
    int open = 0, measured = 0;
    for (size_t c = first; c < end; ++c) {
      peak = std::max(peak, cells_[c].outputPeak);
      // Cells with silent input have no gain and stay out of the share; with none measured it
      // prints as a dash.
      if (cells_[c].inputPeak > 0) {
        ++measured;
        if (cells_[c].outputPeak >= kOpenGain * cells_[c].inputPeak) ++open;
      }
    }
    // Sixteenth 22 counted from 0 prints as 2.2.3: bar 22 / 16 + 1, beat 6 / 4 + 1, step 22 % 4 +
    // 1.
    const int64_t bar = sixteenth / kSixteenthsPerBar + 1;
    const int beat = static_cast<int>(sixteenth % kSixteenthsPerBar) / 4 + 1;
    const int step = static_cast<int>(sixteenth % 4) + 1;
    std::string share = "   -";
    // Rounds to the nearest percent in integers: 5 open of 8 gives 1008 / 16 = 63.
    if (measured > 0) share = std::to_string((open * 200 + measured) / (2 * measured)) + "%";
    std::fprintf(out, "%5lld.%d.%d  %s dBFS  %9.6f  open %4s\n", static_cast<long long>(bar), beat,
                 step, levelText(peak).c_str(), peak, share.c_str());
    first = end;
  }

  std::fprintf(out,
               "Gain per bar, one character per 1/64 note (# from -3 dB, = from -6 dB, - from "
               "-12 dB, : from -20 dB, . from -40 dB, _ below, ? no input):\n");
  // One line per bar (and per pass of it inside a loop): each character takes the peaks of the
  // cells that fall into it; positions the render did not reach stay blank.
  constexpr int kCellsPerChar = kCellsPerSixteenth / kCharsPerSixteenth;
  constexpr int kChars = kCharsPerSixteenth * kSixteenthsPerBar;
  float in[kChars], outPeak[kChars];
  bool reached[kChars];
  int64_t bar = -1;
  // Prints the bar collected so far; bar is -1 until the first cell, when there is nothing to
  // print.
  auto flush = [&] {
    if (bar < 0) return;
    std::string strip = "|";
    for (int i = 0; i < kChars; ++i) {
      strip += reached[i] ? gainChar(in[i], outPeak[i]) : ' ';
      if ((i + 1) % (4 * kCharsPerSixteenth) == 0) strip += '|';
    }
    std::fprintf(out, "%5lld  %s\n", static_cast<long long>(bar + 1), strip.c_str());
  };
  for (const Cell& cell : cells_) {
    if (bar < 0 || cell.passStart || cell.index / kCellsPerBar != bar) {
      flush();
      bar = cell.index / kCellsPerBar;
      std::fill(in, in + kChars, 0.0f);
      std::fill(outPeak, outPeak + kChars, 0.0f);
      std::fill(reached, reached + kChars, false);
    }
    // Two cells share a character: index 130 is cell 2 of its bar and goes to character 1.
    const int i = static_cast<int>(cell.index % kCellsPerBar) / kCellsPerChar;
    in[i] = std::max(in[i], cell.inputPeak);
    outPeak[i] = std::max(outPeak[i], cell.outputPeak);
    reached[i] = true;
  }
  // No later cell follows to push out the last bar, so it is printed here.
  flush();
  if (nonFinite > 0)
    std::fprintf(out, "%lld output samples were not finite (NaN or infinity)\n",
                 static_cast<long long>(nonFinite));
}
