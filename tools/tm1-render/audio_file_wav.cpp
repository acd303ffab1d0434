// The audio files of tm1-render without libsndfile: RIFF WAV only. Reads 8/16/24/32-bit PCM and
// 32/64-bit float (also in the extensible format), writes 32-bit float as the libsndfile build
// does. Every size in a file is checked against the file before it is used.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/platform/whole_file.h"
#include "tools/tm1-render/audio_io.h"

struct AudioFileHandle {
  std::FILE* file = nullptr;
  // Reading: the sample layout and the frames left in the data chunk.
  int format = 0;  // 1 integer PCM, 3 float
  int bytesPerSample = 0;
  int64_t framesLeft = 0;
  std::vector<unsigned char> raw;
  // Writing: the frames written so far, for the sizes patched in at the end.
  int channels = 0;
  int64_t framesWritten = 0;
  bool failed = false;
};

namespace {

constexpr int kPcm = 1;
constexpr int kFloat = 3;
constexpr int kExtensible = 0xFFFE;
constexpr int kHeaderSize = 44;  // RIFF header, 16-byte fmt chunk, data chunk header

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// One sample of the layout as a float in -1..1 (integers) or as stored (floats).
float sampleAt(const unsigned char* p, int format, int bytes) {
  if (format == kFloat) {
    if (bytes == 4) {
      float value;
      std::memcpy(&value, p, 4);
      return value;
    }
    double value;
    std::memcpy(&value, p, 8);
    return static_cast<float>(value);
  }
  switch (bytes) {
    case 1:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 2:
      return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 3: {
      const int32_t value = static_cast<int32_t>(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 |
                                                 uint32_t(p[2]) << 24);
      return static_cast<float>(value / 2147483648.0);
    }
    default:
      return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
  }
}

// Positions as 64-bit numbers: a long is 32 bits on Windows.
int64_t tell(std::FILE* file) {
#if defined(_WIN32)
  return _ftelli64(file);
#else
  return ftello(file);
#endif
}

bool seekTo(std::FILE* file, int64_t position) {
#if defined(_WIN32)
  return _fseeki64(file, position, SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// Moves bytes forward, but never past the end of the file (of fileSize bytes).
bool skip(std::FILE* file, uint64_t bytes, int64_t fileSize) {
  const int64_t here = tell(file);
  if (here < 0 || here > fileSize || bytes > static_cast<uint64_t>(fileSize - here)) return false;
  return seekTo(file, here + static_cast<int64_t>(bytes));
}

struct WavLayout {
  int format = 0;
  int channels = 0;
  uint32_t rate = 0;
  int bytesPerSample = 0;
  int64_t dataBytes = 0;
};

// Walks the chunks up to the data chunk; the file is left at the first sample.
bool readLayout(std::FILE* file, int64_t fileSize, WavLayout& layout, std::string& reason) {
  unsigned char header[12];
  if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    reason = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  while (true) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, 8, file) != 8) {
      reason = haveFormat ? "no data chunk" : "no fmt chunk";
      return false;
    }
    const uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[40] = {};
      const size_t kept = size < sizeof fmt ? size : sizeof fmt;
      // The rest of a long fmt chunk and the pad byte of an odd one are skipped.
      if (size < 16 || size > 1024 || std::fread(fmt, 1, kept, file) != kept ||
          !skip(file, size - kept + (size & 1), fileSize)) {
        reason = "damaged fmt chunk";
        return false;
      }
      layout.format = le16(fmt);
      if (layout.format == kExtensible && size >= 26) layout.format = le16(fmt + 24);  // sub-format
      layout.channels = le16(fmt + 2);
      layout.rate = le32(fmt + 4);
      const int bits = le16(fmt + 14);
      layout.bytesPerSample = (bits + 7) / 8;
      const bool pcm =
          layout.format == kPcm && layout.bytesPerSample >= 1 && layout.bytesPerSample <= 4;
      const bool flt = layout.format == kFloat && (bits == 32 || bits == 64);
      if (!pcm && !flt) {
        reason = "sample format not supported (PCM 8 to 32 bits or float 32/64 bits)";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        reason = "data before the fmt chunk";
        return false;
      }
      layout.dataBytes = size;
      return true;
    } else if (!skip(file, uint64_t(size) + (size & 1), fileSize)) {
      // Chunks are padded to even sizes; one that reaches past the file is damaged.
      reason = "damaged chunk";
      return false;
    }
  }
}

}  // namespace

AudioSource::~AudioSource() {
  if (file && file->file) std::fclose(file->file);
  delete file;
}

bool AudioSource::openFile(const std::string& path, std::string& error) {
  // A pipe or device in the input's place is refused instead of waited on.
  WholeFileStatus status;
  std::FILE* opened = openRegularStream(path.c_str(), &status);
  if (!opened) {
    error = status == WholeFileStatus::kNotRegular ? "audio file " + path + " is not a regular file"
                                                   : "cannot open audio file " + path;
    return false;
  }
  file = new AudioFileHandle;
  file->file = opened;
  int64_t fileSize = -1;
  if (std::fseek(opened, 0, SEEK_END) == 0) fileSize = tell(opened);
  WavLayout layout;
  std::string reason;
  if (fileSize < 0 || !seekTo(opened, 0)) {
    error = "cannot read audio file " + path;
    return false;
  }
  if (!readLayout(opened, fileSize, layout, reason)) {
    error = "cannot read audio file " + path + ": " + reason;
    return false;
  }
  if (layout.channels < 1 || layout.rate < 1) {
    error = "audio file " + path + " has no channels or no sample rate";
    return false;
  }
  // The frames the data chunk claims, but no more than the file holds.
  const int64_t start = tell(opened);
  int64_t available = start >= 0 && fileSize > start ? fileSize - start : 0;
  if (layout.dataBytes < available) available = layout.dataBytes;
  const int frameBytes = layout.channels * layout.bytesPerSample;
  file->format = layout.format;
  file->bytesPerSample = layout.bytesPerSample;
  file->framesLeft = available / frameBytes;
  fileChannels = layout.channels;
  rate = layout.rate;
  frames = file->framesLeft;
  return true;
}

int64_t AudioSource::readFrames(int count) {
  const int64_t wanted = count < file->framesLeft ? count : file->framesLeft;
  const size_t frameBytes = static_cast<size_t>(fileChannels) * file->bytesPerSample;
  file->raw.resize(static_cast<size_t>(wanted) * frameBytes);
  const size_t got =
      wanted > 0 ? std::fread(file->raw.data(), frameBytes, static_cast<size_t>(wanted), file->file)
                 : 0;
  file->framesLeft -= static_cast<int64_t>(got);
  for (size_t i = 0; i < got * fileChannels; ++i)
    interleaved[i] =
        sampleAt(file->raw.data() + i * file->bytesPerSample, file->format, file->bytesPerSample);
  return static_cast<int64_t>(got);
}

AudioSink::~AudioSink() { close(); }

bool AudioSink::open(const std::string& path, int channels, double sampleRate, std::string& error) {
  if (audioFileExtension(path) != "wav") {
    error = "cannot write " + path + ": this build writes .wav files only";
    return false;
  }
  const long rateHz = std::lround(sampleRate);
  if (channels < 1 || channels > 0xFFFF / 4 || rateHz < 1 || rateHz > 0x7FFFFFFF / 4 / channels) {
    error = "cannot write " + path + " with " + std::to_string(channels) + " channels at " +
            std::to_string(rateHz) + " Hz";
    return false;
  }
  std::FILE* opened = std::fopen(path.c_str(), "wb");
  if (!opened) {
    error = "cannot write audio file " + path;
    return false;
  }
  file = new AudioFileHandle;
  file->file = opened;
  file->channels = channels;
  // The header with the sizes of an empty file; close() writes the real ones.
  unsigned char header[kHeaderSize] = {};
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, kHeaderSize - 8);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, kFloat);
  put16(header + 22, static_cast<uint16_t>(channels));
  put32(header + 24, static_cast<uint32_t>(rateHz));
  put32(header + 28, static_cast<uint32_t>(rateHz * 4 * channels));
  put16(header + 32, static_cast<uint16_t>(4 * channels));
  put16(header + 34, 32);
  std::memcpy(header + 36, "data", 4);
  file->failed = std::fwrite(header, 1, kHeaderSize, opened) != kHeaderSize;
  channelCount = channels;
  return true;
}

bool AudioSink::write(const float* const* channels, int count) {
  if (!file) return false;
  // Little-endian float samples, as the machine holds them.
  const size_t written = std::fwrite(interleave(channels, count), sizeof(float) * channelCount,
                                     static_cast<size_t>(count), file->file);
  file->framesWritten += static_cast<int64_t>(written);
  if (written != static_cast<size_t>(count)) file->failed = true;
  return !file->failed;
}

bool AudioSink::close() {
  if (!file) return true;
  const int64_t dataBytes = file->framesWritten * 4 * file->channels;
  bool ok = !file->failed && dataBytes <= 0xFFFFFFFFLL - kHeaderSize;
  if (ok) {
    unsigned char size[4];
    put32(size, static_cast<uint32_t>(dataBytes + kHeaderSize - 8));
    ok = std::fseek(file->file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file->file) == 4;
    put32(size, static_cast<uint32_t>(dataBytes));
    ok = ok && std::fseek(file->file, 40, SEEK_SET) == 0 &&
         std::fwrite(size, 1, 4, file->file) == 4;
  }
  ok = std::fclose(file->file) == 0 && ok;
  delete file;
  file = nullptr;
  return ok;
}
