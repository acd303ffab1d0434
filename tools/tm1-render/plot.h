// The gain plot of a render (--plot): input level, gain and output level over the rendered time,
// with the song's bar and beat lines, drawn with the toolkit into a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tm1-render/options.h"
#include "tools/tm1-render/transport.h"

class GainPlot {
 public:
  // The columns of the picture's plot area: one per pixel.
  static const int kPlotColumns;

  // A plot of totalFrames rendered frames over `columns` picture columns.
  GainPlot(int64_t totalFrames, int columns);

  // The next block's input, before processing (kept, since processing in place overwrites it).
  void addInput(float* const* inputs, int channels, int frames);
  // The same block's output after processing, with where its frames lie on the song.
  void addOutput(float* const* outputs, int channels, int frames,
                 const std::vector<Transport::Segment>& segments, double quarterPerFrame);

  // Writes the picture; title is its first line. False with error set when it cannot be written.
  bool write(const std::string& path, const std::string& title, std::string& error) const;

  // One picture column: the peaks of input and output, the sums for the least-squares gain
  // out = gain × in, and the song's line that starts in it.
  struct Column {
    float inputPeak = 0;
    float outputPeak = 0;
    double inputEnergy = 0;  // sum of in²
    double crossEnergy = 0;  // sum of out × in
    int line = 0;            // 0 none, 1 a beat, 2 a bar
    int64_t bar = 0;         // the bar of that line, from 1
    int beat = 0;            // its beat in the bar, 1 to 4
    bool gainKnown() const { return inputEnergy > 1e-12; }
    double gain() const { return crossEnergy / inputEnergy; }
  };
  const std::vector<Column>& columns() const { return table; }

 private:
  Column& columnOf(int64_t frame) {
    return table[static_cast<size_t>(frame * static_cast<int64_t>(table.size()) / total)];
  }

  int64_t total;
  int64_t done = 0;  // frames added so far
  std::vector<Column> table;
  std::vector<std::vector<float>> input;  // the current block's input
  int inputChannels = 0;
  int64_t lastBeat = INT64_MIN;
};

// The plot's title: the plug-in file, the length in bars and seconds, tempo, rate and input.
std::string plotTitle(const Options& options, int64_t frames);
