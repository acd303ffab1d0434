/*
 * Produces input blocks and prepares output blocks. read() fills one buffer per channel, either
 * from the interleaved frames of the file backend or from values computed from the frame number in
 * position, which runs on from block to block so that a tone has no jump. A file or signal must be
 * chosen first, as the tone divides by rate.
 */
#include "tools/tm1-render/audio_io.h"

#include <cctype>
#include <cmath>

namespace {

constexpr float kSignalLevel = 0.5f;
constexpr double kToneHz = 440.0;
constexpr double kPi = 3.14159265358979323846;

// A zero state would stay zero forever, so the seeds must not be zero.
uint32_t xorshift(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

std::string audioFileExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot in a directory name does not count: "a.b/take" gives "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

void AudioSource::useSignal(Signal kind, double sampleRate) {
  signal = kind;
  rate = sampleRate;
}

void AudioSource::read(float* const* channels, int channelCount, int count) {
  if (file) {
    // readFrames() stores into this buffer without sizing it, so it needs its full size here.
    interleaved.assign(static_cast<size_t>(count) * fileChannels, 0.0f);
    const int64_t got = readFrames(count);
    for (int c = 0; c < channelCount; ++c) {
      const int source = c % fileChannels;  // a mono file feeds every channel
      for (int i = 0; i < count; ++i)
        channels[c][i] = i < got ? interleaved[static_cast<size_t>(i) * fileChannels + source] : 0.0f;
    }
    position += count;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const int64_t frame = position + i;
    for (int c = 0; c < channelCount; ++c) {
      float value = 0.0f;
      switch (signal) {
        case Signal::tone:
          value = kSignalLevel * static_cast<float>(std::sin(2.0 * kPi * kToneHz *
                                                             static_cast<double>(frame) / rate));
          break;
        case Signal::noise: {
          uint32_t& state = noiseState[c & 1];
          // The top 24 bits fit a float exactly: 0 to 16777215 becomes -1 to just under 1, then
          // half of that.
          value = kSignalLevel * (static_cast<float>(xorshift(state) >> 8) / 8388608.0f - 1.0f);
          break;
        }
        case Signal::dc:
          value = kSignalLevel;
          break;
        case Signal::none:
          break;
      }
      channels[c][i] = value;
    }
  }
  position += count;
}

const float* AudioSink::interleave(const float* const* channels, int count) {
  interleaved.resize(static_cast<size_t>(count) * channelCount);
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < channelCount; ++c)
      interleaved[static_cast<size_t>(i) * channelCount + c] = channels[c][i];
  return interleaved.data();
}
