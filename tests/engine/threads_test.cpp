// The effect shared between an audio thread and host threads, as hosts use it: a damaged bank
// loaded while audio plays, a program chunk while another thread selects programs, and a bounded
// stress run of every host call against processing. Built once more with ThreadSanitizer, which
// must stay silent. TM1_STRESS_SECONDS sets the stress run's length (default 2).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/program_record.h"
#include "plugin/vstxsynth.h"
#include "tests/common/stress_random.h"
#include "tests/common/test_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxBlock = 16384;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using tm1test::Random;

// The host: its time information belongs to the audio thread, which alone asks for it.
struct ThreadHost {
  VstTimeInfo time{};
  bool answer = true;

  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == 1) return 2400;  // audioMasterVersion
    if (opcode == 7 && effect && effect->user) {
      ThreadHost* host = static_cast<ThreadHost*>(effect->user);
      return host->answer ? reinterpret_cast<VstIntPtr>(&host->time) : 0;
    }
    return 0;
  }
};

std::unique_ptr<VstXSynth> makeEffect(ThreadHost& host) {
  tm1test::useNoDefaultBank();
  auto effect = std::make_unique<VstXSynth>(&ThreadHost::callback);
  effect->getAeffect()->user = &host;
  host.time.tempo = 120;
  host.time.sampleRate = 48000;
  host.time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  effect->setSampleRate(48000);
  effect->resume();
  return effect;
}

// What every output block must satisfy: finite, and no sample above twice its input (the
// largest gain valid settings give: dry and wet levels of at most 2, a gate of at most 1).
struct OutputCheck {
  std::atomic<long> blocks{0};
  std::atomic<long> badBlocks{0};
  std::atomic<float> worstRatio{0};

  void check(const float* in[2], const float* out[2], int frames) {
    bool bad = false;
    float ratio = 0;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i) {
        const float o = out[c][i], x = std::fabs(in[c][i]);
        if (!std::isfinite(o) || std::fabs(o) > 2.0f * x * 1.0001f + 1e-30f) {
          bad = true;
          const float r = x > 0 ? std::fabs(o) / x : kInf;
          if (!(r <= ratio)) ratio = r;
        }
      }
    blocks.fetch_add(1, std::memory_order_relaxed);
    if (bad) {
      badBlocks.fetch_add(1, std::memory_order_relaxed);
      if (!(ratio <= worstRatio.load())) worstRatio.store(ratio);
    }
  }
};

// Plays blocks until stop is set. Inputs are a constant level or noise; outputs start at 0, so
// a call that writes nothing (no time information) leaves a block that passes.
class AudioThread {
 public:
  AudioThread(VstXSynth& effect, ThreadHost& host, OutputCheck& check, uint64_t seed,
              bool hostile)
      : effect(effect), host(host), check(check), random(seed), hostile(hostile) {
    for (auto& buffer : buffers) buffer.assign(kMaxBlock, 0.0f);
  }

  void run(const std::atomic<bool>& stop) {
    double ppq = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      const int frames = hostile ? 1 + random.below(random.chance(20) ? kMaxBlock : 1024)
                                 : 64 + random.below(512);
      const float level = static_cast<float>(random.unit());
      const bool noise = hostile && random.chance(30);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
          buffers[c][i] = noise ? static_cast<float>(random.unit() * 2 - 1) : level;
      const bool inPlace = hostile && random.chance(20);
      float* in[2] = {buffers[0].data(), buffers[1].data()};
      float* out[2] = {buffers[2].data(), buffers[3].data()};
      if (inPlace) {
        out[0] = in[0];
        out[1] = in[1];
        // The check needs the input as it was.
        std::memcpy(buffers[4].data(), in[0], sizeof(float) * frames);
        std::memcpy(buffers[5].data(), in[1], sizeof(float) * frames);
      } else {
        std::memset(out[0], 0, sizeof(float) * frames);
        std::memset(out[1], 0, sizeof(float) * frames);
      }
      if (hostile) moveTransport(ppq, frames);
      effect.processReplacing(in, out, frames);
      const float* checkedIn[2] = {inPlace ? buffers[4].data() : in[0],
                                   inPlace ? buffers[5].data() : in[1]};
      const float* checkedOut[2] = {out[0], out[1]};
      check.check(checkedIn, checkedOut, frames);
      if (!hostile) {
        ppq += frames * host.time.tempo / (60.0 * 48000.0);
        host.time.ppqPos = ppq;
      }
    }
  }

 private:
  // Random transport: playing or not, loops, jumps, tempos including 0 and NaN.
  void moveTransport(double& ppq, int frames) {
    VstTimeInfo& t = host.time;
    host.answer = !random.chance(3);
    if (random.chance(5)) {
      const double tempos[] = {0, kNaN, 1e-300, 30, 120, 174, 999, 1e9, -120};
      t.tempo = tempos[random.below(9)];
    } else if (!(t.tempo > 0 && t.tempo < 1000)) {
      t.tempo = 120;
    }
    t.flags = kVstPpqPosValid | kVstTempoValid;
    if (random.chance(80)) t.flags |= kVstTransportPlaying;
    if (random.chance(30)) {
      t.flags |= kVstCyclePosValid;
      t.cycleStartPos = random.below(8);
      t.cycleEndPos = t.cycleStartPos + (random.chance(90) ? 1 + random.below(8) : -1);
    }
    if (random.chance(5)) {
      const double jumps[] = {0, -4, 1e12, kNaN, 3.999, 17.25};
      ppq = jumps[random.below(6)];
    } else if (std::isfinite(ppq) && std::isfinite(t.tempo)) {
      ppq += frames * t.tempo / (60.0 * 48000.0);
    } else {
      ppq = 0;
    }
    t.ppqPos = ppq;
  }

  VstXSynth& effect;
  ThreadHost& host;
  OutputCheck& check;
  Random random;
  bool hostile;
  std::vector<float> buffers[6];
};

// A bank whose every value is the given one: parameters, all three lanes of every pattern.
std::vector<unsigned char> uniformBank(float value) {
  std::vector<ProgramRecord> bank(kNumPrograms);
  for (ProgramRecord& program : bank) {
    setDefaultProgram(program);
    for (float& v : program.values) v = value;
    for (PatternRecord& pattern : program.patterns)
      for (auto& lane : pattern.lanes)
        for (float& v : lane) v = value;
  }
  std::vector<unsigned char> bytes(kBankSize);
  std::memcpy(bytes.data(), bank.data(), kBankSize);
  return bytes;
}

// Every value of the live bank as getChunk shows it is one the engine can use.
void expectBankInShape(VstXSynth& effect) {
  void* data = nullptr;
  ASSERT_EQ(effect.getChunk(&data, false), kBankSize);
  std::vector<ProgramRecord> bank(kNumPrograms);
  std::memcpy(bank.data(), data, kBankSize);
  for (int p = 0; p < kNumPrograms; ++p) {
    for (float v : bank[p].values) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "program " << p;
    for (const PatternRecord& pattern : bank[p].patterns)
      for (float v : pattern.lanes[0]) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "program " << p;
  }
}

// A host loads a damaged project while the effect plays: the bank's lanes say 1e5 everywhere.
// No output block may be louder than the settings allow, however the load and the audio
// interleave.
TEST(Threads, DamagedBankLoadedDuringPlaybackNeverReachesTheAudio) {
  ThreadHost host;
  auto effect = makeEffect(host);
  effect->setParameter(kDryWet, 1.0f);
  effect->setParameter(kWetLvl, 1.0f);
  OutputCheck check;
  std::atomic<bool> stop{false};
  AudioThread audio(*effect, host, check, 1, false);
  std::thread audioThread([&] { audio.run(stop); });

  const std::vector<unsigned char> damaged = uniformBank(1e5f);
  const auto end = Clock::now() + std::chrono::duration<double>(tm1test::stressSeconds(2) / 2);
  int loads = 0;
  while (Clock::now() < end && check.badBlocks.load() == 0) {
    effect->setChunk(const_cast<unsigned char*>(damaged.data()), kBankSize, false);
    ++loads;
  }
  stop = true;
  audioThread.join();
  EXPECT_EQ(check.badBlocks.load(), 0) << "of " << check.blocks.load() << " blocks over " << loads
                                       << " loads; worst gain " << check.worstRatio.load();
  expectBankInShape(*effect);
}

// One thread gives program chunks of NaN values while another selects programs: each chunk is
// brought into shape where it lands, and no program is left holding raw values.
TEST(Threads, ProgramChunkDuringProgramChangesLandsInShape) {
  ThreadHost host;
  auto effect = makeEffect(host);
  std::vector<unsigned char> preset(kProgramRecordSize);
  {
    const std::vector<unsigned char> bank = uniformBank(kNaN);
    std::memcpy(preset.data(), bank.data(), kProgramRecordSize);
  }
  std::atomic<bool> stop{false};
  std::thread selector([&] {
    for (int p = 0; !stop.load(std::memory_order_relaxed); p = (p + 1) % kNumPrograms)
      effect->setProgram(p);
  });
  const auto end = Clock::now() + std::chrono::duration<double>(tm1test::stressSeconds(2) / 2);
  for (int trial = 0; trial < 20000 && Clock::now() < end; ++trial)
    effect->setChunk(preset.data(), kProgramRecordSize, true);
  stop = true;
  selector.join();
  expectBankInShape(*effect);
  for (int p = 0; p < kNumPrograms; ++p) {
    effect->setProgram(p);
    EXPECT_FALSE(std::isnan(effect->getParameter(0))) << "program " << p;
  }
}

// Hosts that scan plug-ins build several effects at once; each looks for the default bank.
TEST(Threads, EffectsBuiltAtOnceInTwoThreads) {
  tm1test::useNoDefaultBank();  // before any thread starts
  for (int round = 0; round < 4; ++round) {
    std::unique_ptr<VstXSynth> effects[2];
    std::thread builders[2];
    for (int i = 0; i < 2; ++i)
      builders[i] = std::thread([&effects, i] {
        effects[i] = std::make_unique<VstXSynth>(&ThreadHost::callback);
      });
    for (std::thread& builder : builders) builder.join();
    for (auto& effect : effects) EXPECT_EQ(effect->getProgram(), 0);
  }
}

// A host thread's calls: parameters, programs, chunks of every kind, events, rates, suspend and
// resume, copies, the texts.
class HostThread {
 public:
  HostThread(VstXSynth& effect, uint64_t seed, std::mutex& chunkReaders)
      : effect(effect), random(seed), chunkReaders(chunkReaders), bank(kBankSize + 16) {}

  void run(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed)) step();
  }

 private:
  void step() {
    switch (random.below(14)) {
      case 0:
      case 1:
      case 2: effect.setParameter(random.below(10) - 1, anyValue()); break;
      case 3: effect.setProgram(random.below(19) - 1); break;
      case 4: setChunk(); break;
      case 5: getChunk(); break;
      case 6: processEvents(); break;
      case 7: {
        const float rates[] = {8000, 22050, 44100, 48000, 96000, 192000, 100, 0, -1, kNaN};
        effect.setSampleRate(rates[random.below(10)]);
        break;
      }
      case 8:
        effect.suspend();
        effect.resume();
        break;
      case 9: effect.copyProgram(random.below(19) - 1); break;
      case 10: {
        char text[kVstMaxProgNameLen + 64] = {};
        effect.getParameterDisplay(random.below(9), text);
        effect.getProgramName(text);
        effect.getProgramNameIndexed(0, random.below(17), text);
        break;
      }
      case 11: {
        char name[80];
        std::memset(name, 'a' + random.below(26), sizeof name);
        name[random.below(80)] = 0;
        effect.setProgramName(name);
        break;
      }
      case 12: {
        float meters[6];
        effect.fetchMeters(meters);
        effect.getParameter(random.below(9));
        break;
      }
      default:
        effect.setLinkRequest(random.below(18) - 1, random.below(18) - 1);
        effect.getPlayingPattern();
        effect.getPatternPos();
        break;
    }
  }

  float anyValue() {
    const float odd[] = {kNaN, kInf, -kInf, -1, 2, 1e30f, -0.0f, 1.0f};
    return random.chance(20) ? odd[random.below(8)] : static_cast<float>(random.unit());
  }

  // Random bytes, random valid records, and wrong sizes.
  void setChunk() {
    const bool preset = random.chance(50);
    const int size = preset ? kProgramRecordSize : kBankSize;
    const int kind = random.below(4);
    if (kind == 0) {
      random.fill(bank.data(), static_cast<size_t>(size));
    } else if (kind == 1) {
      std::vector<ProgramRecord> records(preset ? 1 : kNumPrograms);
      for (ProgramRecord& program : records) {
        setDefaultProgram(program);
        for (float& v : program.values) v = static_cast<float>(random.unit());
        for (PatternRecord& pattern : program.patterns) {
          pattern.stepKind = static_cast<uint8_t>(random.below(2));
          pattern.stepCount = static_cast<uint8_t>(1 + random.below(12));
          pattern.nextLink = static_cast<uint8_t>(random.below(17));
          for (float& v : pattern.lanes[0]) v = static_cast<float>(random.unit());
        }
      }
      std::memcpy(bank.data(), records.data(), static_cast<size_t>(size));
    }
    const int sizes[] = {size, size - 1, size + 1, 0, -1};
    effect.setChunk(bank.data(), kind == 3 ? sizes[1 + random.below(4)] : size, preset);
  }

  // The data stays valid until the next getChunk: the readers of this test take turns.
  void getChunk() {
    std::lock_guard<std::mutex> turn(chunkReaders);
    void* data = nullptr;
    const bool preset = random.chance(50);
    const VstInt32 size = effect.getChunk(&data, preset);
    ASSERT_EQ(size, preset ? kProgramRecordSize : kBankSize);
    float values[kNumParams];
    std::memcpy(values, data, sizeof values);
    for (float v : values) ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
  }

  // 0..300 events: MIDI and other types, any status, negative and huge offsets.
  void processEvents() {
    const int count = random.below(301);
    std::vector<VstMidiEvent> events(static_cast<size_t>(count));
    std::vector<char> list(sizeof(VstEvents) + sizeof(VstEvent*) * (count + 2));
    VstEvents* header = reinterpret_cast<VstEvents*>(list.data());
    header->numEvents = count;
    for (int i = 0; i < count; ++i) {
      VstMidiEvent& e = events[static_cast<size_t>(i)];
      e = VstMidiEvent{};
      e.type = random.chance(90) ? kVstMidiType : random.below(10);
      e.byteSize = sizeof(VstMidiEvent);
      const int32_t offsets[] = {0, -1, -2, INT32_MIN, INT32_MAX, 100000};
      e.deltaFrames = random.chance(80) ? random.below(kMaxBlock) : offsets[random.below(6)];
      e.midiData[0] = static_cast<char>(random.chance(70) ? 0x90 | random.below(16)
                                                           : random.below(256));
      e.midiData[1] = static_cast<char>(random.chance(70) ? 36 + random.below(16)
                                                           : random.below(128));
      e.midiData[2] = static_cast<char>(random.below(128));
      header->events[i] = reinterpret_cast<VstEvent*>(&e);
    }
    effect.processEvents(random.chance(2) ? nullptr : header);
  }

  VstXSynth& effect;
  Random random;
  std::mutex& chunkReaders;
  std::vector<unsigned char> bank;
};

// One audio thread with random blocks (1 to 16384 frames, in place now and then) and transport,
// two host threads calling everything else, for a bounded time. Every block is checked.
TEST(Threads, StressEveryHostCallAgainstProcessing) {
  ThreadHost host;
  auto effect = makeEffect(host);
  OutputCheck check;
  std::atomic<bool> stop{false};
  std::mutex chunkReaders;
  AudioThread audio(*effect, host, check, 7, true);
  HostThread first(*effect, 11, chunkReaders), second(*effect, 13, chunkReaders);
  std::thread threads[] = {std::thread([&] { audio.run(stop); }),
                           std::thread([&] { first.run(stop); }),
                           std::thread([&] { second.run(stop); })};
  std::this_thread::sleep_for(std::chrono::duration<double>(tm1test::stressSeconds(2)));
  stop = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(check.blocks.load(), 0);
  EXPECT_EQ(check.badBlocks.load(), 0) << "of " << check.blocks.load() << " blocks; worst gain "
                                       << check.worstRatio.load();
  expectBankInShape(*effect);
}

}  // namespace

// A pattern request made while the audio thread decides the previous one is never lost: at a
// low rate every frame starts a sub-block, so the audio side decides all the time, and each
// request must become the playing pattern.
TEST(Threads, PatternRequestsDuringPlaybackAreNeverLost) {
  ThreadHost host;
  std::unique_ptr<VstXSynth> effect = makeEffect(host);
  effect->setSampleRate(400);  // sub-blocks of one frame
  effect->resume();
  effect->setParameter(kPtnChangeSnap, 0.0f);  // at once
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> in(64, 0.5f), outL(64), outR(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    while (!stop.load(std::memory_order_relaxed)) {
      effect->processReplacing(inputs, outputs, 64);
      host.time.ppqPos += 64 * 2.0 / 400;  // 120 BPM: two quarters a second
    }
  });
  // At least the stress time, and on a loaded machine (two cores shared with other tests) on
  // until enough round trips have been made, within a bound.
  const auto deadline = Clock::now() + std::chrono::duration<double>(tm1test::stressSeconds(1.0));
  const auto bound = Clock::now() + std::chrono::seconds(30);
  int requests = 0, lost = 0;
  for (int k = 1; Clock::now() < deadline || (requests <= 100 && Clock::now() < bound);
       k = 1 + k % 15, ++requests) {
    effect->setParameter(kPattern, k * 0.06666667f);
    const auto wait = Clock::now() + std::chrono::milliseconds(500);
    while (effect->getPlayingPattern() != k && Clock::now() < wait) std::this_thread::yield();
    if (effect->getPlayingPattern() != k) ++lost;
  }
  stop = true;
  audio.join();
  EXPECT_GT(requests, 100);
  EXPECT_EQ(lost, 0) << "of " << requests << " requests";
}
