// What the LV2 format costs on top of the effect: the instance's run() (control ports looked at,
// the atom inputs walked, the clock's time information, the MIDI hand-over) against the VST 2
// processing call with the host's time, on the same blocks of 32, 256, 1024 and 2048 frames at 48 kHz,
// an eighth-note gate at 120 BPM. "lv2" gets one position event and then runs on by itself (a
// host that sends positions only when the transport changes); "lv2_position_every_block" gets one
// at the start of every block, as Ardour 7 does while it plays (the host writes the song's place
// into it before each run, as the VST 2 case's host writes its song position before each call). After the run a table gives each LV2 case's time per frame as a
// multiple of the VST 2 call's at the same block size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include "bench/common/bench_host.h"
#include "bench/common/ratio_reporter.h"
#include "formats/lv2/lv2_effect.h"
#include "formats/lv2/port_values.h"
#include "plugin/vstxsynth.h"

namespace {

using bench::HostFloatModes;
using bench::noise;

constexpr double kRate = 48000;
constexpr double kTempo = 120;

// URIDs in a plain list.
std::vector<std::string> uris;
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
  for (size_t i = 0; i < uris.size(); ++i)
    if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
  uris.push_back(uri);
  return static_cast<LV2_URID>(uris.size());
}
LV2_URID_Map uridMap{nullptr, mapUri};

// The shipped default program's settings on an eighth-note gate.
void setUp(VstXSynth& fx) {
  float* lane = fx.getCurrentPatterns()[0].lanes[0];
  for (int t = 0; t < kLaneTicks; ++t) lane[t] = (t / 72) % 2 == 0 ? 1.0f : 0.0f;
  fx.setParameter(kDryWet, 1.0f);
  fx.setParameter(kSwingAmt, 0.5f);
  fx.setParameter(kDryLvl, 0.25f);
  fx.setParameter(kWetLvl, 0.5f);
}

void vst2(benchmark::State& state) {
  const int block = static_cast<int>(state.range(0));
  HostFloatModes modes;
  auto fx = bench::quietEffect();
  setUp(*fx);
  bench::benchTime = VstTimeInfo{};
  bench::benchTime.tempo = kTempo;
  bench::benchTime.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  fx->setSampleRate(static_cast<float>(kRate));
  fx->resume();
  std::vector<float> left = noise(block, 1), right = noise(block, 2), outLeft(block), outRight(block);
  float* in[2] = {left.data(), right.data()};
  float* out[2] = {outLeft.data(), outRight.data()};
  const double quartersPerBlock = block * kTempo / (60.0 * kRate);
  double ppq = 0;
  for (auto _ : state) {
    fx->processReplacing(in, out, block);
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::ClobberMemory();
    ppq += quartersPerBlock;
    if (ppq >= 4096.0) ppq = 0;
    bench::benchTime.ppqPos = ppq;
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// An atom sequence buffer, empty or with one time:Position at frame 0 (at quarter note ppq).
struct Sequence {
  alignas(8) uint8_t bytes[256];
  void write(bool position, double ppq = 0) {
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &uridMap);
    lv2_atom_forge_set_buffer(&forge, bytes, sizeof bytes);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    if (position) {
      lv2_atom_forge_frame_time(&forge, 0);
      LV2_Atom_Forge_Frame object;
      lv2_atom_forge_object(&forge, &object, 0, mapUri(nullptr, LV2_TIME__Position));
      lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_TIME__bar));
      const int64_t bar = static_cast<int64_t>(ppq / 4.0);
      lv2_atom_forge_long(&forge, bar);
      lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_TIME__barBeat));
      lv2_atom_forge_float(&forge, static_cast<float>(ppq - 4.0 * static_cast<double>(bar)));
      lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_TIME__beatsPerMinute));
      lv2_atom_forge_float(&forge, static_cast<float>(kTempo));
      lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_TIME__speed));
      lv2_atom_forge_float(&forge, 1.0f);
      lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &frame);
  }
  // Where the position's bar and beat in the bar are written (a position sequence only).
  int64_t* barValue() { return &propertyBody<LV2_Atom_Long>(LV2_TIME__bar)->body; }
  float* barBeatValue() { return &propertyBody<LV2_Atom_Float>(LV2_TIME__barBeat)->body; }

 private:
  template <typename Atom>
  Atom* propertyBody(const char* key) {
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(bytes);
    auto* object = reinterpret_cast<LV2_Atom_Object*>(&lv2_atom_sequence_begin(&sequence->body)->body);
    const LV2_URID id = mapUri(nullptr, key);
    LV2_ATOM_OBJECT_FOREACH(object, property) {
      if (property->key == id) return reinterpret_cast<Atom*>(&property->value);
    }
    return nullptr;
  }
};

void lv2(benchmark::State& state, bool positionEveryBlock) {
  const int block = static_cast<int>(state.range(0));
  HostFloatModes modes;
  bench::quiet();
  LV2_Feature mapFeature{LV2_URID__map, &uridMap};
  const LV2_Feature* features[] = {&mapFeature, nullptr};
  std::unique_ptr<Lv2Effect> instance(Lv2Effect::create(kRate, features));
  if (!instance) {
    state.SkipWithError("no instance");
    return;
  }
  setUp(instance->effect());
  float controls[kNumParams];
  for (int i = 0; i < kNumParams; ++i) {
    controls[i] = lv2ports::portValue(i, instance->effect().getParameter(i));
    instance->connectPort(lv2ports::kFirstControl + i, &controls[i]);
  }
  std::vector<float> left = noise(block, 1), right = noise(block, 2), outLeft(block), outRight(block);
  instance->connectPort(lv2ports::kInLeft, left.data());
  instance->connectPort(lv2ports::kInRight, right.data());
  instance->connectPort(lv2ports::kOutLeft, outLeft.data());
  instance->connectPort(lv2ports::kOutRight, outRight.data());
  // A host that sends a position every block writes the song's bar and beat into the same
  // event before each run, as the VST 2 host above writes its song position before each call.
  static Sequence midi, empty, position;
  midi.write(false);
  empty.write(false);
  position.write(true, 0);
  int64_t* bar = position.barValue();
  float* barBeat = position.barBeatValue();
  instance->connectPort(lv2ports::kMidiIn, midi.bytes);
  instance->connectPort(lv2ports::kTime, position.bytes);
  instance->activate();
  instance->run(static_cast<uint32_t>(block));
  if (!positionEveryBlock) instance->connectPort(lv2ports::kTime, empty.bytes);
  const double quartersPerBlock = block * kTempo / (60.0 * kRate);
  double ppq = quartersPerBlock;
  for (auto _ : state) {
    if (positionEveryBlock) {
      *bar = static_cast<int64_t>(ppq / 4.0);
      *barBeat = static_cast<float>(ppq - 4.0 * static_cast<double>(*bar));
      ppq += quartersPerBlock;
      if (ppq >= 4096.0) ppq = 0;
    }
    instance->run(static_cast<uint32_t>(block));
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// Prints every LV2 case against the VST 2 call on the same blocks after the usual output.
class RatioReporter : public FramesPerSecondReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %16s %12s\n", "case", "frames/s", "x vst2");
    for (const auto& [name, fps] : framesPerSecond) {
      if (name.rfind("vst2", 0) == 0) continue;
      const double ratio = ratioTo("vst2", name, fps);
      std::printf("%-40s %16.0f %12.3f\n", name.c_str(), fps, ratio);
    }
  }
};

}  // namespace

BENCHMARK(vst2)->Arg(32)->Arg(256)->Arg(1024)->Arg(2048);
BENCHMARK_CAPTURE(lv2, lv2, false)->Arg(32)->Arg(256)->Arg(1024)->Arg(2048);
BENCHMARK_CAPTURE(lv2, lv2_position_every_block, true)->Arg(32)->Arg(256)->Arg(1024)->Arg(2048);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
