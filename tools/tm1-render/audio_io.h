// Audio in and out of tm1-render: files and the test signals. Files go through libsndfile (WAV,
// AIFF, FLAC) where it is available, else through a small WAV reader and writer of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tm1-render/options.h"

struct AudioFileHandle;  // an open file of the file backend

// The lower-case extension of the file name in path ("" when it has none).
std::string audioFileExtension(const std::string& path);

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
  // Reads up to count frames into interleaved; returns the number read (file backend).
  int64_t readFrames(int count);

  AudioFileHandle* file = nullptr;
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

  // The format comes from the extension: .wav (32-bit float), .aif/.aiff or .flac (24-bit);
  // without libsndfile .wav only.
  bool open(const std::string& path, int channels, double sampleRate, std::string& error);
  bool write(const float* const* channels, int count);
  bool close();

 private:
  // count frames of every channel into interleaved, frame by frame; answers its data.
  const float* interleave(const float* const* channels, int count);

  AudioFileHandle* file = nullptr;
  int channelCount = 0;
  std::vector<float> interleaved;
};
