/*
 * Runs the plug-in over the whole render in blocks and feeds each block to up to three consumers:
 * the audio file, the peak report and the gain plot. The block player supplies the input, the
 * processed output and the song segments that tell the report and the plot where each frame lies.
 * Within a block the order is fixed: read, note the input, process, collect the output, then
 * advance. The report and the picture come out only after the audio file has been closed
 * successfully.
 */
#include "tools/tm1-render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/platform/terminal.h"
#include "tools/host/plugin_host.h"
#include "tools/tm1-render/audio_io.h"
#include "tools/tm1-render/block_player.h"
#include "tools/tm1-render/plot.h"
#include "tools/tm1-render/transport.h"

namespace {

// The output's peak over one eighth note of the song (or one pass of it, inside a loop).
struct EighthPeak {
  int64_t eighth;  // eighth notes from the song's start
  float peak;
};

// Collects peaks in rendered order, not sorted by song position, so a looped eighth gets one entry
// for each pass. The state carries over between blocks, since an eighth usually spans several of
// them.
class PeakReport {
 public:
  // Adds one processed block, whose frames lie on the song as the segments say.
  void add(const std::vector<Transport::Segment>& segments, double quarterPerFrame,
           const std::vector<float*>& outputs) {
    for (const Transport::Segment& segment : segments) {
      // A segment that starts behind the last frame follows a loop's wrap: a new pass.
      bool newPass = segment.ppq < lastPpq;
      for (int i = 0; i < segment.frames; ++i) {
        const int frame = segment.offset + i;
        const double ppq = segment.ppq + i * quarterPerFrame;
        // Twice the quarters gives eighths. The small addend keeps a position that rounding left
        // just under a boundary in the right eighth: 1.9999999999 quarters counts as eighth 4, not
        // 3.
        const int64_t eighth = static_cast<int64_t>(std::floor(ppq * 2.0 + 1e-9));
        // newPass opens an entry even when the eighth is the same as before, as in a loop one
        // eighth long. It is cleared after the first frame, or every frame of the segment would
        // get its own entry.
        if (peaks.empty() || peaks.back().eighth != eighth || newPass) peaks.push_back({eighth, 0.0f});
        newPass = false;
        float& peak = peaks.back().peak;
        for (float* channel : outputs) {
          const float value = std::fabs(channel[frame]);
          // NaN and infinity are counted apart, so that one bad sample cannot hide the real peak
          // of its eighth.
          if (std::isfinite(value)) {
            peak = std::max(peak, value);
          } else {
            ++nonFinite;
          }
        }
        lastPpq = ppq;
      }
    }
  }

  void print(std::FILE* out) const {
    std::fprintf(out, "Output peak per eighth note (bar.beat.eighth, dBFS, linear):\n");
    for (const EighthPeak& entry : peaks) {
      // Eight eighths make a 4/4 bar, and all three numbers count from 1: eighth 13 prints as
      // 2.3.2.
      const int64_t bar = entry.eighth / 8 + 1;
      const int beat = static_cast<int>(entry.eighth % 8) / 2 + 1;
      const int half = static_cast<int>(entry.eighth % 2) + 1;
      char level[16];
      if (entry.peak > 0) {
        std::snprintf(level, sizeof level, "%7.2f", 20.0 * std::log10(entry.peak));
      } else {
        std::snprintf(level, sizeof level, "%7s", "-inf");
      }
      // A bar of 40 characters from -60 dBFS to 0 dBFS, to see the rhythm at a glance.
      const double db = entry.peak > 0 ? 20.0 * std::log10(entry.peak) : -1000.0;
      // Each character stands for 1.5 dB, rounded to the nearest: -30 dBFS gives 20 of them.
      // Silence enters as -1000 and clamps to an empty bar.
      const int length = static_cast<int>(std::clamp((db + 60.0) / 60.0 * 40.0, 0.0, 40.0) + 0.5);
      std::fprintf(out, "%5lld.%d.%d  %s dBFS  %9.6f  |%s\n", static_cast<long long>(bar), beat,
                   half, level, entry.peak, std::string(static_cast<size_t>(length), '#').c_str());
    }
    if (nonFinite > 0)
      std::fprintf(out, "%lld output samples were not finite (NaN or infinity)\n",
                   static_cast<long long>(nonFinite));
  }

 private:
  std::vector<EighthPeak> peaks;
  double lastPpq = -1;
  int64_t nonFinite = 0;
};

class Progress {
 public:
  // A total of zero turns the display off, which also keeps update() from dividing by zero.
  explicit Progress(int64_t total) : total(total), shown(total > 0 && errorStreamIsTerminal()) {}
  void update(int64_t done) {
    if (!shown) return;
    const int percent = static_cast<int>(done * 100 / total);
    // Writes only when the whole percentage changes, so small blocks do not flood the terminal.
    if (percent == lastPercent) return;
    lastPercent = percent;
    std::fprintf(stderr, "\rrendering %3d%%", percent);
    std::fflush(stderr);
  }
  void finish() {
    // The blanks cover the 14 characters of the progress text, and the last carriage return lets
    // the next message start in the first column.
    if (shown) std::fprintf(stderr, "\r              \r");
  }

 private:
  int64_t total;
  bool shown;
  int lastPercent = -1;
};

}  // namespace

bool renderRate(const Options& options, double& rate, std::string& error) {
  rate = options.rate;
  if (options.inFile.empty()) return true;
  AudioSource source;
  if (!source.openFile(options.inFile, error)) return false;
  if (options.rateGiven && source.fileRate() != options.rate) {
    error = "the input runs at " + std::to_string(static_cast<long>(source.fileRate())) +
            " Hz, not at --rate " + std::to_string(static_cast<long>(options.rate)) +
            " Hz (no resampling)";
    return false;
  }
  rate = source.fileRate();
  return true;
}

bool render(PluginHost& host, const Options& options, std::string& error) {
  BlockPlayer player(host, options);
  if (!player.open(error)) return false;
  const double rate = options.rate;
  int64_t totalFrames = 0;
  // The length may depend on the input file, so the player has to be open before this call.
  if (!renderFrames(options, rate, player.fileFrames(), totalFrames, error)) return false;
  const int outputs = player.outputCount();
  if (!options.outFile.empty() && outputs == 0) {
    error = "the plug-in has no outputs to write";
    return false;
  }
  AudioSink sink;
  if (!options.outFile.empty() && !sink.open(options.outFile, outputs, rate, error)) return false;

  player.start();
  PeakReport report;
  GainPlot plot(totalFrames, GainPlot::kPlotColumns);
  Progress progress(totalFrames);
  // After a failed write the loop runs on without writing, so that the player is still stopped and
  // the sink closed before the error is returned.
  bool written = true;
  for (int64_t done = 0; done < totalFrames;) {
    // The last block may be shorter: 1000 frames in blocks of 512 are played as 512 and 488.
    const int frames = static_cast<int>(std::min<int64_t>(options.block, totalFrames - done));
    player.read(frames);
    if (!options.plot.empty()) plot.addInput(player.inputs(), player.inputCount(), frames);
    const std::vector<Transport::Segment>& segments = player.process(frames);
    const std::vector<float*>& outputPointers = player.outputs();
    if (options.report) report.add(segments, player.quartersPerFrame(), outputPointers);
    if (!options.plot.empty())
      plot.addOutput(outputPointers.data(), outputs, frames, segments, player.quartersPerFrame());
    if (!options.outFile.empty() && written) written = sink.write(outputPointers.data(), frames);
    player.advance(frames);
    done += frames;
    progress.update(done);
  }
  progress.finish();
  player.stop();

  // close() stands first so that it runs even when a write has already failed.
  if (!sink.close() || !written) {
    error = "cannot write audio file " + options.outFile;
    return false;
  }
  if (options.report) report.print(stdout);
  if (!options.plot.empty() && !plot.write(options.plot, plotTitle(options, totalFrames), error)) return false;
  return true;
}
