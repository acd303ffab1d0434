// The audio side of a host's playback: the input (file or signal), the buffers, the song position
// and the events, handed to the plug-in block by block. Used by the render and by the editor
// snapshot that plays while the editor idles.
#pragma once

#include <string>
#include <vector>

#include "tools/tm1-render/audio_io.h"
#include "tools/tm1-render/options.h"
#include "tools/tm1-render/transport.h"

class PluginHost;

class BlockPlayer {
 public:
  BlockPlayer(PluginHost& host, const Options& options);
  BlockPlayer(const BlockPlayer&) = delete;
  BlockPlayer& operator=(const BlockPlayer&) = delete;

  // Opens the input at options.rate (a file must run at that rate; without one, the signal or
  // a tone), checks the plug-in's channels and the parameters of --automate, and makes the
  // buffers. False with a one-line error.
  bool open(std::string& error);
  // The input file's frames (-1 without one).
  int64_t fileFrames() const;
  int outputCount() const { return static_cast<int>(outputPointers.size()); }

  // Resumes the plug-in at the rate and block size (mains on, start process), and suspends it.
  void start();
  void stop();

  // One block of at most options.block frames: read() fills the inputs (inputs() shows them until
  // process()), process() hands the block to the plug-in with the block's time, events and due
  // parameter changes and returns where its frames lie on the song; outputs() holds the result
  // until advance() moves the song on by the block.
  void read(int frames);
  float* const* inputs() const { return inputPointers.data(); }
  int inputCount() const { return inputs_; }
  const std::vector<Transport::Segment>& process(int frames);
  const std::vector<float*>& outputs() const { return outputPointers; }
  double quartersPerFrame() const { return transport.quartersPerFrame(); }
  void advance(int frames) { transport.advance(frames); }

  // read(), process() and advance() in one.
  void play(int frames);

 private:
  PluginHost& host;
  const Options& options;
  AudioSource source;
  bool fromFile = false;
  Transport transport;
  int inputs_ = 0;
  int inputBuffers = 0;
  std::vector<std::vector<float>> inputStorage, outputStorage;
  std::vector<float*> inputPointers, outputPointers;
  std::vector<VstEvent*> eventPointers;
  bool replacing = true;
};
