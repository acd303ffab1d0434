// Audio in and out of tm1-render: files through libsndfile and the test signals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tm1-render/options.h"

typedef struct sf_private_tag SNDFILE;  // libsndfile's handle

// Where the input frames come from: a file (mono feeding every channel) or a generated signal.
// Past the end of a file the input is silence.
class AudioSource {
 public:
  AudioSource() = default;
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  bool openFile(const std::string& path, std::string& error);
  void useSignal(Signal signal, double sampleRate);

  double fileRate() const { return rate; }
  int64_t fileFrames() const { return frames; }
  // Fills `count` frames of every channel (channels[c] has room for count samples).
  void read(float* const* channels, int channelCount, int count);

 private:
  SNDFILE* file = nullptr;
  int fileChannels = 0;
  double rate = 0;
  int64_t frames = 0;
  std::vector<float> interleaved;
  Signal signal = Signal::none;
  int64_t position = 0;
  uint32_t noiseState[2] = {0x12345678u, 0x9abcdef1u};
};

class AudioSink {
 public:
  AudioSink() = default;
  ~AudioSink();
  AudioSink(const AudioSink&) = delete;
  AudioSink& operator=(const AudioSink&) = delete;

  // The format comes from the extension: .wav (32-bit float), .aif/.aiff or .flac (24-bit).
  bool open(const std::string& path, int channels, double sampleRate, std::string& error);
  bool write(const float* const* channels, int count);
  bool close();

 private:
  SNDFILE* file = nullptr;
  int channelCount = 0;
  std::vector<float> interleaved;
};
