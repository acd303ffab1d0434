#include "tools/tm1-render/audio_io.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/platform/whole_file.h"

namespace {

constexpr float kSignalLevel = 0.5f;
constexpr double kToneHz = 440.0;
constexpr double kPi = 3.14159265358979323846;

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

uint32_t xorshift(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

AudioSource::~AudioSource() {
  if (file) sf_close(file);
}

bool AudioSource::openFile(const std::string& path, std::string& error) {
  SF_INFO info{};
  // A FIFO or device in the input's place is refused instead of waited on.
  WholeFileStatus status;
  const int fd = openRegularFile(path.c_str(), &status);
  if (fd < 0) {
    error = status == WholeFileStatus::kNotRegular ? "audio file " + path + " is not a regular file"
                                                   : "cannot open audio file " + path;
    return false;
  }
  file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) {
    error = "cannot read audio file " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    error = "audio file " + path + " has no channels or no sample rate";
    return false;
  }
  fileChannels = info.channels;
  rate = info.samplerate;
  frames = info.frames;
  return true;
}

void AudioSource::useSignal(Signal kind, double sampleRate) {
  signal = kind;
  rate = sampleRate;
}

void AudioSource::read(float* const* channels, int channelCount, int count) {
  if (file) {
    interleaved.assign(static_cast<size_t>(count) * fileChannels, 0.0f);
    const sf_count_t got = sf_readf_float(file, interleaved.data(), count);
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

AudioSink::~AudioSink() { close(); }

bool AudioSink::open(const std::string& path, int channels, double sampleRate, std::string& error) {
  const std::string extension = lowerExtension(path);
  int format = 0;
  if (extension == "wav") {
    format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  } else if (extension == "aif" || extension == "aiff") {
    format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
  } else if (extension == "flac") {
    format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  } else {
    error = "cannot tell the format of " + path + " (use .wav, .aif, .aiff or .flac)";
    return false;
  }
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = static_cast<int>(std::lround(sampleRate));
  info.format = format;
  if (!sf_format_check(&info)) {
    error = "cannot write " + path + " with " + std::to_string(channels) + " channels at " +
            std::to_string(info.samplerate) + " Hz";
    return false;
  }
  file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = "cannot write audio file " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  // Integer formats clip instead of wrapping round.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  channelCount = channels;
  return true;
}

bool AudioSink::write(const float* const* channels, int count) {
  if (!file) return false;
  interleaved.resize(static_cast<size_t>(count) * channelCount);
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < channelCount; ++c)
      interleaved[static_cast<size_t>(i) * channelCount + c] = channels[c][i];
  return sf_writef_float(file, interleaved.data(), count) == count;
}

bool AudioSink::close() {
  if (!file) return true;
  const bool ok = sf_close(file) == 0;
  file = nullptr;
  return ok;
}
