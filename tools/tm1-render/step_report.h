// --report: what the plug-in did to the input, sixteenth by sixteenth of the song. Each sixteenth
// gives the output's peak and how much of it was open (the share of its eighths of a sixteenth
// whose gain, output peak over input peak, reached -6 dB); each bar gives one line of
// characters, four per sixteenth, drawing the gain at a glance.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/tm1-render/transport.h"

class StepReport {
 public:
  static constexpr int kCellsPerSixteenth = 8;  // the gain is measured per cell
  static constexpr int kCharsPerSixteenth = 4;  // the strip draws two cells per character
  static constexpr double kOpenGain = 0.501187;  // -6 dB

  // The block's input, before the plug-in processes it (in place it overwrites it).
  void addInput(float* const* inputs, int channels, int frames);
  // The processed block, whose frames lie on the song as the segments say.
  void addOutput(const std::vector<Transport::Segment>& segments, double quarterPerFrame,
                 const std::vector<float*>& outputs);
  void print(std::FILE* out) const;

  // One cell of the song (an eighth of a sixteenth, or of one pass of it inside a loop).
  struct Cell {
    int64_t index = 0;  // cells from the song's start
    float inputPeak = 0;
    float outputPeak = 0;
    bool passStart = false;  // the first cell after a loop's wrap
  };
  const std::vector<Cell>& cells() const { return cells_; }

  // The character for a gain: '#' from -3 dB, '=' from -6 dB, '-' from -12 dB, ':' from -20 dB,
  // '.' from -40 dB, '_' below; '?' where the input was silent.
  static char gainChar(float inputPeak, float outputPeak);

 private:
  std::vector<float> inputLevel;  // per frame of the last block: the largest input magnitude
  std::vector<Cell> cells_;
  double lastPpq = -1;
  int64_t nonFinite = 0;
};
