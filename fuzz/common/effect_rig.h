// What the effect's fuzz targets share: a host that answers version 2400 and its time info, a
// test signal, and the checks every state from outside must pass (parameters in range, names
// terminated within the host's limit, audio finite and bounded).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "fuzz/common/fuzz_check.h"
#include "plugin/program_record.h"
#include "plugin/vstxsynth.h"

namespace fuzzrig {

constexpr double kSampleRate = 44100;
constexpr double kTempo = 120;
constexpr int kMaxBlock = 9122;
// A test signal of full scale at most and levels of at most +6 dB give samples within 2; 16
// leaves room for any smoothing overshoot. Every gate value from outside is brought into 0..1
// before the engine plays it, so no stored bank may go beyond this.
constexpr float kBound = 16.0f;

// A fuzz input cut in two: four head bytes that choose what is done (0 where the input is
// shorter) and the body that it is done with.
struct HeadAndBody {
  uint8_t head[4];
  const uint8_t* body;
  size_t bodySize;
};
inline HeadAndBody splitInput(const uint8_t* data, size_t size) {
  HeadAndBody parts{{}, data + (size < 4 ? size : 4), size < 4 ? 0 : size - 4};
  std::memcpy(parts.head, data, size < 4 ? size : 4);
  return parts;
}

// The host's time info; the targets move it between blocks.
inline VstTimeInfo hostTime;

inline VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&hostTime);
  return 0;
}

// 120 BPM in 4/4 at ppq, playing or stopped, with an optional loop of loopLength quarters.
inline void setTime(double ppq, bool playing, double loopLength) {
  std::memset(&hostTime, 0, sizeof hostTime);
  hostTime.sampleRate = kSampleRate;
  hostTime.tempo = kTempo;
  hostTime.ppqPos = ppq;
  hostTime.timeSigNumerator = hostTime.timeSigDenominator = 4;
  hostTime.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid |
                   (playing ? kVstTransportPlaying : 0) |
                   (loopLength > 0 ? kVstTransportCycleActive | kVstCyclePosValid : 0);
  hostTime.cycleStartPos = ppq;
  hostTime.cycleEndPos = ppq + loopLength;
}

// The host moves on by frames, and wraps inside its loop.
inline void advanceTime(int frames) {
  if (!(hostTime.flags & kVstTransportPlaying)) return;
  hostTime.samplePos += frames;
  hostTime.ppqPos += frames * kTempo / 60.0 / kSampleRate;
  if ((hostTime.flags & kVstCyclePosValid) && hostTime.ppqPos >= hostTime.cycleEndPos) {
    const double length = hostTime.cycleEndPos - hostTime.cycleStartPos;
    hostTime.ppqPos =
        hostTime.cycleStartPos + std::fmod(hostTime.ppqPos - hostTime.cycleStartPos, length);
  }
}

// A 440 Hz sine on the left, a full-scale square wave on the right.
struct Signal {
  std::vector<float> left, right;
  Signal() : left(kMaxBlock), right(kMaxBlock) {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kMaxBlock; ++i) {
      left[i] = 0.9f * static_cast<float>(std::sin(2 * pi * 440 * i / kSampleRate));
      right[i] = (i / 220) % 2 ? 1.0f : -1.0f;
    }
  }
};

inline void checkParameters(VstXSynth& effect) {
  for (int i = 0; i < kNumParams; ++i) {
    const float value = effect.getParameter(i);
    FUZZ_CHECK(value >= 0.0f && value <= 1.0f);
  }
}

// The host's program-name buffer is 24 bytes; a heap block of exactly that size shows a longer
// write.
inline void checkNames(VstXSynth& effect) {
  std::unique_ptr<char[]> name(new char[kVstMaxProgNameLen]);
  effect.getProgramName(name.get());
  FUZZ_CHECK(std::memchr(name.get(), 0, kVstMaxProgNameLen) != nullptr);
  for (int p = 0; p < kNumPrograms; ++p) {
    std::memset(name.get(), 'x', kVstMaxProgNameLen);
    FUZZ_CHECK(effect.getProgramNameIndexed(0, p, name.get()));
    FUZZ_CHECK(std::memchr(name.get(), 0, kVstMaxProgNameLen) != nullptr);
  }
}


// The largest magnitude among the samples, or infinity when one is not finite. Branch-free, so
// that the fuzzer's comparison tracing (see coverage_ignore.txt) does not run per sample.
__attribute__((noinline)) inline float peakOf(const float* samples, int count) {
  float peak = 0.0f, probe = 0.0f;  // probe becomes NaN with any NaN or infinity
  for (int i = 0; i < count; ++i) {
    peak = std::fmax(peak, std::fabs(samples[i]));
    probe += samples[i] * 0.0f;
  }
  return probe == 0.0f ? peak : std::numeric_limits<float>::infinity();
}

// Processes one block of the test signal (in place when asked) and checks every output sample
// and the meters; then the host moves on.
inline void processBlock(VstXSynth& effect, int frames, bool inPlace, float bound = kBound) {
  static const Signal signal;
  static std::vector<float> left(kMaxBlock), right(kMaxBlock), outLeft(kMaxBlock),
      outRight(kMaxBlock);
  float* inputs[2] = {left.data(), right.data()};
  float* outputs[2] = {inPlace ? left.data() : outLeft.data(),
                       inPlace ? right.data() : outRight.data()};
  std::copy(signal.left.begin(), signal.left.begin() + frames, left.begin());
  std::copy(signal.right.begin(), signal.right.begin() + frames, right.begin());
  std::fill(outLeft.begin(), outLeft.begin() + frames, 0.0f);
  std::fill(outRight.begin(), outRight.begin() + frames, 0.0f);

  effect.processReplacing(inputs, outputs, frames);
  FUZZ_CHECK(peakOf(outputs[0], frames) <= bound);
  FUZZ_CHECK(peakOf(outputs[1], frames) <= bound);
  float meters[6];
  effect.fetchMeters(meters);
  for (float meter : meters) FUZZ_CHECK(std::isfinite(meter) && meter >= 0.0f);
  advanceTime(frames);
}

// The effect's whole bank as the host would save it.
inline std::vector<unsigned char> bankOf(VstXSynth& effect) {
  void* data = nullptr;
  const VstInt32 size = effect.getChunk(&data, false);
  FUZZ_CHECK(size == kBankSize && data != nullptr);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

// The bytes of a bank in its default state (no default bank file).
inline std::vector<unsigned char> defaultBank() {
  std::vector<unsigned char> bank(kBankSize);
  ProgramRecord program;
  setDefaultProgram(program);
  for (int p = 0; p < kNumPrograms; ++p)
    std::memcpy(bank.data() + static_cast<size_t>(p) * kProgramRecordSize, &program,
                kProgramRecordSize);
  return bank;
}

}  // namespace fuzzrig

