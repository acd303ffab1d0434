// The audio files of tm1-render through libsndfile: WAV, AIFF and FLAC.
#include <sndfile.h>

#include <cmath>

#include "host/platform/whole_file.h"
#include "tools/tm1-render/audio_io.h"

// Wraps the libsndfile handle that AudioSource and AudioSink own through their file pointer.
// Deleting it does not close the file, so the owners call sf_close first.
struct AudioFileHandle {
  SNDFILE* file;
};

AudioSource::~AudioSource() {
  if (file) sf_close(file->file);
  delete file;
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
  // SF_TRUE gives the descriptor to libsndfile, so sf_close closes it too.
  SNDFILE* opened = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!opened) {
    error = "cannot read audio file " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  // Stored before the checks below, so the destructor still closes a file they refuse.
  file = new AudioFileHandle{opened};
  if (info.channels < 1 || info.samplerate < 1) {
    error = "audio file " + path + " has no channels or no sample rate";
    return false;
  }
  fileChannels = info.channels;
  rate = info.samplerate;
  frames = info.frames;
  return true;
}

// Counts frames, not samples: interleaved must hold count times the channel count. The result
// falls below count at the end of the file.
int64_t AudioSource::readFrames(int count) {
  return sf_readf_float(file->file, interleaved.data(), count);
}

AudioSink::~AudioSink() { close(); }

bool AudioSink::open(const std::string& path, int channels, double sampleRate, std::string& error) {
  const std::string extension = audioFileExtension(path);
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
  // Checked before sf_open, which truncates an existing file, so an unsupported combination leaves
  // the old file intact.
  if (!sf_format_check(&info)) {
    error = "cannot write " + path + " with " + std::to_string(channels) + " channels at " +
            std::to_string(info.samplerate) + " Hz";
    return false;
  }
  SNDFILE* opened = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!opened) {
    error = "cannot write audio file " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  file = new AudioFileHandle{opened};
  // Integer formats clip instead of wrapping round.
  sf_command(opened, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  channelCount = channels;
  return true;
}

bool AudioSink::write(const float* const* channels, int count) {
  if (!file) return false;
  // A short write, as on a full disk, counts as failure.
  return sf_writef_float(file->file, interleave(channels, count), count) == count;
}

// Call this to learn whether finishing the file worked, since the destructor drops the result.
// Clearing file makes a repeated call harmless and lets it return true.
bool AudioSink::close() {
  if (!file) return true;
  const bool ok = sf_close(file->file) == 0;
  delete file;
  file = nullptr;
  return ok;
}
