/*
 * Settles the sample rate of a render and drives its audio loop: read a block, process it, write
 * it, advance the song. render() takes options.rate as it stands, so the rate that renderRate()
 * finds has to be in the options beforehand. Report and plot see each block twice, as input before
 * processing and as output after it, and are written only once the player has stopped and the
 * audio file has closed.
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
#include "tools/tm1-render/step_report.h"
#include "tools/tm1-render/transport.h"

namespace {

class Progress {
 public:
  // A total of 0 keeps the display off, which also spares update() a division by zero.
  explicit Progress(int64_t total) : total(total), shown(total > 0 && errorStreamIsTerminal()) {}
  void update(int64_t done) {
    if (!shown) return;
    const int percent = static_cast<int>(done * 100 / total);
    // Redraws only when the whole percentage changes, not for every block.
    if (percent == lastPercent) return;
    lastPercent = percent;
    std::fprintf(stderr, "\rrendering %3d%%", percent);
    std::fflush(stderr);
  }
  void finish() {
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
  // Only a rate given explicitly can conflict; the default of 48000 gives way, so a 44100 Hz file
  // then renders at 44100.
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
  // The length is checked before the sink opens, so options with an unusable length leave the
  // output file untouched.
  if (!renderFrames(options, rate, player.fileFrames(), totalFrames, error)) return false;
  const int outputs = player.outputCount();
  if (!options.outFile.empty() && outputs == 0) {
    error = "the plug-in has no outputs to write";
    return false;
  }
  AudioSink sink;
  if (!options.outFile.empty() && !sink.open(options.outFile, outputs, rate, error)) return false;

  player.start();
  StepReport report;
  GainPlot plot(totalFrames, GainPlot::kPlotColumns);
  Progress progress(totalFrames);
  bool written = true;
  for (int64_t done = 0; done < totalFrames;) {
    // The last block takes what is left: 1000 frames in blocks of 512 run as 512 and 488.
    const int frames = static_cast<int>(std::min<int64_t>(options.block, totalFrames - done));
    player.read(frames);
    if (!options.plot.empty()) plot.addInput(player.inputs(), player.inputCount(), frames);
    if (options.report) report.addInput(player.inputs(), player.inputCount(), frames);
    const std::vector<Transport::Segment>& segments = player.process(frames);
    const std::vector<float*>& outputPointers = player.outputs();
    if (options.report) report.addOutput(segments, player.quartersPerFrame(), outputPointers);
    if (!options.plot.empty())
      plot.addOutput(outputPointers.data(), outputs, frames, segments, player.quartersPerFrame());
    // After one failed write no more are tried, but the loop runs on to the end and the failure is
    // reported after close().
    if (!options.outFile.empty() && written) written = sink.write(outputPointers.data(), frames);
    player.advance(frames);
    done += frames;
    progress.update(done);
  }
  progress.finish();
  player.stop();

  if (!sink.close() || !written) {
    error = "cannot write audio file " + options.outFile;
    return false;
  }
  if (options.report) report.print(stdout);
  if (!options.plot.empty() && !plot.write(options.plot, plotTitle(options, totalFrames), error)) return false;
  return true;
}
