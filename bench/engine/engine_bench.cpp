// The gate's processing cost per stereo frame at 48 kHz, for blocks of 32, 256 and 2048 frames
// (and 4, for the fixed cost of a call), on an eighth-note gate and on a pattern whose lane
// changes every tick, with the shipped default program's settings, against a baseline loop
// that multiplies both channels by a per-frame gain array. After the run a table gives frames
// per second, the multiple of real time and the ratio to the baseline of the same block size.
//
// The benchmark thread runs like a host's audio thread: flush-to-zero and denormals-are-zero on,
// as audio hosts set them. The cases named "..._host_no_ftz" run the gate from a thread that has
// both off, for information: the gate then sets flush-to-zero itself for every call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_host.h"
#include "bench/common/ratio_reporter.h"
#include "plugin/mix_kernels.h"
#include "plugin/vstxsynth.h"

namespace {

using bench::HostFloatModes;
using bench::HostModes;
using bench::noise;

constexpr double kRate = 48000;
constexpr double kTempo = 120;

enum class Pattern { kEighthGate, kTickDecay };
// What the host does besides playing: nothing, Dry/Wet automated with a new value every call,
// outputs that are the inputs (in-place buffers), or a tempo of 999 BPM.
enum class Host { kSteady, kDryWetAutomated, kInPlace, kTempo999 };

// The program's settings: those of the shipped default bank's first program (straight, fully
// wet, DryLvl -6.02 dB, WetLvl 0 dB), or the same with SwingAmt at its lowest (10 %, the
// strongest swing the other way).
enum class Settings { kShippedDefault, kSwing10 };

// The kernels' form for a case: the one chosen for this processor (AVX2 where it has it), or the
// SSE2 fallback (cases named "..._sse2"), both in the same run.
enum class Kernels { kChosen, kSse2 };
class KernelChoice {
 public:
  explicit KernelChoice(Kernels k) : saved(kernels::kernelPath()) {
    if (k == Kernels::kSse2) kernels::selectKernelPath(kernels::KernelPath::kSse2);
  }
  ~KernelChoice() { kernels::selectKernelPath(saved); }
  KernelChoice(const KernelChoice&) = delete;
  KernelChoice& operator=(const KernelChoice&) = delete;

 private:
  kernels::KernelPath saved;
};

void processing(benchmark::State& state, Pattern kind, HostModes modes, Host host = Host::kSteady,
                Settings settings = Settings::kShippedDefault, Kernels kernelForm = Kernels::kChosen) {
  const int block = static_cast<int>(state.range(0));
  HostFloatModes hostModes(modes);
  KernelChoice kernelChoice(kernelForm);
  std::unique_ptr<VstXSynth> fx = bench::quietEffect();
  float* lane = fx->getCurrentPatterns()[0].lanes[0];
  for (int t = 0; t < kLaneTicks; ++t)
    lane[t] = kind == Pattern::kEighthGate ? ((t / 72) % 2 == 0 ? 1.0f : 0.0f)
                                           : 1.0f - static_cast<float>(t % 72) / 72.0f;
  fx->setParameter(kDryWet, 1.0f);
  fx->setParameter(kSwingAmt, settings == Settings::kSwing10 ? 0.0f : 0.5f);
  fx->setParameter(kDryLvl, 0.25f);
  fx->setParameter(kWetLvl, 0.5f);
  bench::benchTime = VstTimeInfo{};
  const double tempo = host == Host::kTempo999 ? 999.0 : kTempo;
  bench::benchTime.tempo = tempo;
  bench::benchTime.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  fx->setSampleRate(static_cast<float>(kRate));
  fx->setBlockSize(block);
  fx->resume();

  std::vector<float> left = noise(block, 1), right = noise(block, 2);
  std::vector<float> outLeft(block), outRight(block);
  float* in[2] = {left.data(), right.data()};
  float* out[2] = {outLeft.data(), outRight.data()};
  // In place, the outputs are the inputs: each call gates what the last one wrote (the work does
  // not depend on the values; the host's flush-to-zero keeps them from becoming denormal).
  if (host == Host::kInPlace) {
    out[0] = in[0];
    out[1] = in[1];
  }
  const double quartersPerBlock = block * tempo / (60.0 * kRate);
  double ppq = 0;
  int call = 0;
  for (auto _ : state) {
    // Automation: a new Dry/Wet value at every call, as a host's ramp sends them.
    if (host == Host::kDryWetAutomated)
      fx->setParameter(kDryWet, 0.25f + 0.5f * static_cast<float>(call++ % 64) / 64.0f);
    fx->processReplacing(in, out, block);
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::DoNotOptimize(outRight.data());
    benchmark::ClobberMemory();
    // The host moves on by the block (and, rarely, back to the start of a long song).
    ppq += quartersPerBlock;
    if (ppq >= 4096.0) ppq = 0;
    bench::benchTime.ppqPos = ppq;
  }
  state.SetItemsProcessed(state.iterations() * block);
}

void baseline(benchmark::State& state) {
  const int block = static_cast<int>(state.range(0));
  HostFloatModes hostModes(HostModes::kFlushToZero);
  std::vector<float> left = noise(block, 1), right = noise(block, 2), gain = noise(block, 3);
  std::vector<float> outLeft(block), outRight(block);
  for (auto _ : state) {
    const float* g = gain.data();
    const float* l = left.data();
    const float* r = right.data();
    float* ol = outLeft.data();
    float* orr = outRight.data();
    for (int i = 0; i < block; ++i) {
      ol[i] = l[i] * g[i];
      orr[i] = r[i] * g[i];
    }
    benchmark::DoNotOptimize(ol);
    benchmark::DoNotOptimize(orr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// The gate's per-frame arithmetic alone, without any of the engine's logic: both channels times
// one gain with the input peak taken (a settled gate), or times a smoother run's closed form with
// both peaks taken (a gate whose envelope moves). What a processing call of the same length can
// at best cost.
void mixKernel(benchmark::State& state, bool moving, Kernels kernelForm = Kernels::kChosen) {
  const int block = static_cast<int>(state.range(0));
  HostFloatModes hostModes(HostModes::kFlushToZero);
  KernelChoice kernelChoice(kernelForm);
  std::vector<float> left = noise(block, 1), right = noise(block, 2), powers(block);
  std::vector<float> outLeft(block), outRight(block);
  for (int i = 0; i < block; ++i) powers[i] = std::pow(0.93f, static_cast<float>(i + 1));
  float inPeak = 0, outPeak = 0;
  for (auto _ : state) {
    if (moving)
      benchmark::DoNotOptimize(kernels::mixSteadyRun(left.data(), right.data(), outLeft.data(),
                                                     outRight.data(), block, 1.0f, -1.0f,
                                                     powers.data(), 0.0f, 1.0f, inPeak, outPeak));
    else
      kernels::applyOneGain(left.data(), right.data(), outLeft.data(), outRight.data(), block,
                            0.5f, inPeak, outPeak);
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::DoNotOptimize(outRight.data());
    benchmark::DoNotOptimize(inPeak);
    benchmark::DoNotOptimize(outPeak);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// Prints every case against the bare loop and against its SSE2 form after the usual output.
class RatioReporter : public FramesPerSecondReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %16s %14s %12s %10s\n", "case", "frames/s", "x realtime", "x baseline",
                "x sse2");
    for (const auto& [name, fps] : framesPerSecond) {
      if (name.rfind("baseline", 0) == 0) continue;
      const double ratio = ratioTo("baseline", name, fps);
      // The time against the same case on the SSE2 kernels, where the run has it.
      const double kernelRatio = ratioTo(name.substr(0, name.rfind('/')) + "_sse2", name, fps);
      std::printf("%-40s %16.0f %14.0f %12.2f %10.2f\n", name.c_str(), fps, fps / kRate, ratio,
                  kernelRatio);
    }
  }
};

}  // namespace

BENCHMARK(baseline)->Arg(4)->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(mixKernel, mix_kernel_one_gain, false)->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(mixKernel, mix_kernel_moving_envelope, true)->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate, Pattern::kEighthGate, HostModes::kFlushToZero)
    ->Arg(4)->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, tick_decay, Pattern::kTickDecay, HostModes::kFlushToZero)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(mixKernel, mix_kernel_one_gain_sse2, false, Kernels::kSse2)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(mixKernel, mix_kernel_moving_envelope_sse2, true, Kernels::kSse2)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate_sse2, Pattern::kEighthGate, HostModes::kFlushToZero,
                  Host::kSteady, Settings::kShippedDefault, Kernels::kSse2)
    ->Arg(4)->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, tick_decay_sse2, Pattern::kTickDecay, HostModes::kFlushToZero,
                  Host::kSteady, Settings::kShippedDefault, Kernels::kSse2)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate_dry_wet_automated, Pattern::kEighthGate,
                  HostModes::kFlushToZero, Host::kDryWetAutomated)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate_in_place, Pattern::kEighthGate, HostModes::kFlushToZero,
                  Host::kInPlace)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate_999_bpm, Pattern::kEighthGate, HostModes::kFlushToZero,
                  Host::kTempo999)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, tick_decay_in_place, Pattern::kTickDecay, HostModes::kFlushToZero,
                  Host::kInPlace)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate_swing_10, Pattern::kEighthGate,
                  HostModes::kFlushToZero, Host::kSteady, Settings::kSwing10)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, tick_decay_swing_10, Pattern::kTickDecay, HostModes::kFlushToZero,
                  Host::kSteady, Settings::kSwing10)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, eighth_gate_host_no_ftz, Pattern::kEighthGate,
                  HostModes::kNoFlushToZero)
    ->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK_CAPTURE(processing, tick_decay_host_no_ftz, Pattern::kTickDecay,
                  HostModes::kNoFlushToZero)
    ->Arg(32)->Arg(256)->Arg(2048);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
