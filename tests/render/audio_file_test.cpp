// tm1-render's audio files: what it writes reads back sample for sample, the WAV layouts it
// reads, and damaged files refused or cut to their data without reading past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/base/temp_folder.h"
#include "tools/tm1-render/audio_io.h"

namespace {

using Bytes = std::vector<unsigned char>;

// WAV images are put together byte by byte in memory, stored in a temporary folder and opened with
// AudioSource, so each layout and each kind of damage is chosen exactly. put and putTag append
// little-endian numbers and tags, wavFile joins them into a file as a WavSpec describes, writeFile
// stores it and readAll decodes its first channel. One test runs the other way and reads back
// through AudioSource what AudioSink wrote.
void put(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// The test cases fill this by position, so reordering the fields or adding one in the middle
// changes what they mean.
struct WavSpec {
  int format = 1;  // 1 PCM, 3 float, 0xFFFE extensible (sub-format below)
  int subFormat = 0;
  int channels = 1;
  int bits = 16;
  Bytes samples;
  int64_t declaredData = -1;  // the data chunk's size field, when not the real size
  bool junkFirst = false;     // an odd-sized chunk before fmt (padded to even)
};

// The body is built first because the RIFF size depends on it. One 16-bit mono frame gives 4 bytes
// of WAVE, 24 of fmt, 8 of data header and 2 of samples: size 38, file 46 bytes.
Bytes wavFile(const WavSpec& spec) {
  Bytes body;
  putTag(body, "WAVE");
  if (spec.junkFirst) {
    putTag(body, "LIST");
    // The size says 3 although four bytes follow: the padding byte is not counted, and a reader
    // that forgets it looks for fmt one byte too early.
    put(body, 3, 4);
    body.insert(body.end(), {'a', 'b', 'c', 0});
  }
  const bool extensible = spec.format == 0xFFFE;
  putTag(body, "fmt ");
  put(body, extensible ? 40 : 16, 4);
  put(body, static_cast<uint32_t>(spec.format), 2);
  put(body, static_cast<uint32_t>(spec.channels), 2);
  put(body, 8000, 4);
  put(body, static_cast<uint32_t>(8000 * spec.channels * spec.bits / 8), 4);
  put(body, static_cast<uint32_t>(spec.channels * spec.bits / 8), 2);
  put(body, static_cast<uint32_t>(spec.bits), 2);
  if (extensible) {
    // The 22 bytes that follow are the valid bits (2), the channel mask (4) and the sub-format
    // identifier (16), which makes 16 + 2 + 22 = 40 for the chunk.
    put(body, 22, 2);
    put(body, static_cast<uint32_t>(spec.bits), 2);
    put(body, 0, 4);
    put(body, static_cast<uint32_t>(spec.subFormat), 2);
    const unsigned char guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), guidTail, guidTail + 14);
  }
  putTag(body, "data");
  // Only this field can lie; the RIFF size below still follows the bytes really present.
  const int64_t dataSize =
      spec.declaredData >= 0 ? spec.declaredData : static_cast<int64_t>(spec.samples.size());
  put(body, static_cast<uint32_t>(dataSize), 4);
  body.insert(body.end(), spec.samples.begin(), spec.samples.end());
  Bytes file;
  putTag(file, "RIFF");
  put(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::string writeFile(const TempFolder& temp, const std::string& name, const Bytes& bytes) {
  const std::string path = temp / name;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a caller opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Every frame of the file's first channel.
std::vector<float> readAll(AudioSource& source) {
  // Two frames more than the file holds, prefilled with -9, so that a frame read leaves untouched
  // cannot pass for silence.
  std::vector<float> left(static_cast<size_t>(source.fileFrames()) + 2, -9.0f);
  std::vector<float> right(left.size(), -9.0f);
  float* channels[2] = {left.data(), right.data()};
  source.read(channels, 2, static_cast<int>(left.size()));
  return left;
}

TEST(AudioFiles, WrittenWavReadsBackSampleForSample) {
  TempFolder temp;
  const std::string path = temp / "out.wav";
  // Values such as 1e-30 and 2.0 would not survive integer samples, so the exact comparison below
  // holds only if floats are stored.
  std::vector<float> left = {0.0f, 0.5f, -1.0f, 1e-30f, 0.25f};
  std::vector<float> right = {1.0f, -0.5f, 0.125f, -0.0f, 2.0f};
  {
    AudioSink sink;
    std::string error;
    ASSERT_TRUE(sink.open(path, 2, 44100, error)) << error;
    const float* channels[2] = {left.data(), right.data()};
    ASSERT_TRUE(sink.write(channels, 3));
    // The second write must continue at frame 3, giving 3 + 2 = 5 frames in the file.
    const float* rest[2] = {left.data() + 3, right.data() + 3};
    ASSERT_TRUE(sink.write(rest, 2));
    ASSERT_TRUE(sink.close());
  }
  AudioSource source;
  std::string error;
  ASSERT_TRUE(source.openFile(path, error)) << error;
  EXPECT_EQ(source.fileRate(), 44100);
  ASSERT_EQ(source.fileFrames(), 5);
  std::vector<float> l(7), r(7);
  float* channels[2] = {l.data(), r.data()};
  source.read(channels, 2, 7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l[i], left[i]) << i;
    EXPECT_EQ(r[i], right[i]) << i;
  }
  EXPECT_EQ(l[5], 0.0f);  // past the end: silence
  EXPECT_EQ(r[6], 0.0f);
}

TEST(AudioFiles, WavLayoutsReadAsFloats) {
  auto floatBytes = [](float value) {
    Bytes b(4);
    std::memcpy(b.data(), &value, 4);
    return b;
  };
  auto doubleBytes = [](double value) {
    Bytes b(8);
    std::memcpy(b.data(), &value, 8);
    return b;
  };
  const Bytes f32 = floatBytes(-0.75f);
  const Bytes f64 = doubleBytes(0.375);
  // The expected values follow from full scale: 8-bit samples are unsigned, so 0xC0 is (192 - 128)
  // / 128 = 0.5, while 16-bit 0xC000 is -16384 / 32768 = -0.5. The stereo case is one frame of
  // four bytes, left 0x4000 and right 0.
  struct Case {
    const char* what;
    WavSpec spec;
    float expected;
  } cases[] = {
      {"pcm 8", {1, 0, 1, 8, {0xC0}}, 0.5f},
      {"pcm 16", {1, 0, 1, 16, {0x00, 0xC0}}, -0.5f},
      {"pcm 24", {1, 0, 1, 24, {0x00, 0x00, 0x40}}, 0.5f},
      {"pcm 32", {1, 0, 1, 32, {0x00, 0x00, 0x00, 0x80}}, -1.0f},
      {"float 32", {3, 0, 1, 32, f32}, -0.75f},
      {"float 64", {3, 0, 1, 64, f64}, 0.375f},
      {"extensible float", {0xFFFE, 3, 1, 32, f32}, -0.75f},
      {"stereo, after an odd chunk", {1, 0, 2, 16, {0x00, 0x40, 0x00, 0x00}, -1, true}, 0.5f},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource source;
    std::string error;
    ASSERT_TRUE(source.openFile(writeFile(temp, "layout.wav", wavFile(c.spec)), error)) << error;
    EXPECT_EQ(source.fileRate(), 8000);
    ASSERT_EQ(source.fileFrames(), 1);
    EXPECT_FLOAT_EQ(readAll(source)[0], c.expected);
  }
}

TEST(AudioFiles, DamagedWavIsRefusedOrCutToItsData) {
  TempFolder temp;
  WavSpec claimsMore{1, 0, 1, 16, {0x00, 0x40, 0x00, 0x20}};
  claimsMore.declaredData = 1 << 30;  // a data chunk far longer than the file
  AudioSource source;
  std::string error;
  ASSERT_TRUE(source.openFile(writeFile(temp, "long.wav", wavFile(claimsMore)), error)) << error;
  // Four bytes of samples are really there, which is two 16-bit mono frames whatever the header
  // claims.
  EXPECT_EQ(source.fileFrames(), 2);
  const std::vector<float> samples = readAll(source);
  EXPECT_FLOAT_EQ(samples[0], 0.5f);
  EXPECT_FLOAT_EQ(samples[1], 0.25f);
  EXPECT_EQ(samples[2], 0.0f);

  Bytes cut = wavFile({1, 0, 1, 16, {0x00, 0x40}});
  // The RIFF header takes 12 bytes and the fmt header 8, so 10 of the 16 format bytes remain.
  cut.resize(30);  // inside the fmt chunk
  WavSpec hugeChunk{1, 0, 1, 16, {0x00, 0x40}};
  hugeChunk.junkFirst = true;
  Bytes huge = wavFile(hugeChunk);
  // LIST starts at offset 12, so its size field is bytes 16 to 19.
  for (int i = 0; i < 4; ++i) huge[16 + i] = 0xFF;  // the chunk before fmt claims 4 GiB
  const Bytes refused[] = {Bytes{'R', 'I', 'F', 'F'}, cut, Bytes(64, 0), huge};
  for (const Bytes& bytes : refused) {
    AudioSource damaged;
    // Cleared each time, so that a message left from the file before cannot satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(damaged.openFile(writeFile(temp, "bad.wav", bytes), error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
