// tm1-render's own WAV reader on arbitrary bytes. The reader opens a path, so each input is
// written to one scratch file first. An accepted file must claim a channel count and a rate,
// no more frames than its bytes can hold, and every read (into two channels, in blocks of awkward
// sizes, on past the end) must fill exactly the samples asked for: the frames the file has, then
// silence.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_check.h"
#include "tools/tm1-render/audio_io.h"

namespace {

std::string gPath;

void removeScratch() { std::remove(gPath.c_str()); }

constexpr int kBlocks[] = {1, 127, 512};
// Files with many channels make each block large; the frames read are capped instead.
constexpr int64_t kMaxFramesRead = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char path[] = "/tmp/tm1-fuzz-wav-XXXXXX";
  const int fd = mkstemp(path);
  FUZZ_CHECK(fd >= 0);
  FILE* file = fdopen(fd, "wb");
  FUZZ_CHECK(file != nullptr);
  std::fclose(file);
  gPath = path;
  std::atexit(&removeScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(gPath.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);

  AudioSource source;
  std::string error;
  if (!source.openFile(gPath, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(source.fileRate() >= 1);
  FUZZ_CHECK(source.fileFrames() >= 0);
  FUZZ_CHECK(source.fileFrames() <= static_cast<int64_t>(size));

  std::vector<float> left(512), right(512);
  float* channels[2] = {left.data(), right.data()};
  int64_t read = 0;
  for (int block = 0; read <= source.fileFrames() && read < kMaxFramesRead; ++block) {
    const int frames = kBlocks[block % 3];
    left.assign(left.size(), 1e30f);
    right.assign(right.size(), 1e30f);
    source.read(channels, 2, frames);
    for (int i = 0; i < frames; ++i) {
      // Past the file's frames the input is silence; before, any sample the bytes give (a
      // float file may hold NaN), but every sample written.
      if (read + i >= source.fileFrames()) FUZZ_CHECK(left[i] == 0.0f && right[i] == 0.0f);
      FUZZ_CHECK(left[i] != 1e30f && right[i] != 1e30f);
    }
    read += frames;
  }
  return 0;
}
