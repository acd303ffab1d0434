// The pattern editor at work while the effect plays and a host thread changes everything: the
// editor thread opens and closes the window, idles, draws in the lane views, edits the pattern
// header, selects and chains patterns, asks for links and runs every lane operation; an audio
// thread processes blocks; a host thread sets parameters (the pattern among them), selects
// programs and loads and saves banks. Every output block stays finite and within the gain the
// settings allow, and the bank stays in shape. Also built with ThreadSanitizer (TM1_TSAN=ON),
// which must stay silent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/common/stress_random.h"
#include "tests/editor/pattern_editor_rig.h"

using namespace editortest;
using namespace VSTGUI;

namespace {

using tm1test::Random;

// One random step of a user at the editor.
void editorStep(PatternEditorRig& rig, Random& random) {
  const float step = myEditor::kPatternStep;
  switch (random.below(12)) {
    case 0: rig.change(2048, static_cast<float>(random.below(4)) / 3.f); break;
    case 1: rig.change(2049, static_cast<float>(random.below(4))); break;
    case 2: rig.change(2050, static_cast<float>(random.below(2))); break;
    case 3: rig.change(2051, static_cast<float>(random.below(4))); break;
    case 4: rig.press(random.below(2) ? 2052 : 2053); break;
    case 5: rig.change(2067, static_cast<float>(random.below(16)) * step); break;
    case 6: rig.change(2069, static_cast<float>(random.below(16)) * step); break;
    case 7: rig.change(2064, static_cast<float>(random.below(2))); break;
    case 8:
      rig.change(2055, static_cast<float>(random.below(13)));
      rig.press(2071);
      break;
    case 9: {
      // A stroke across a lane view.
      const long top = random.below(2) ? PatternSkin::kLaneTop : PatternSkin::kLane1Top;
      std::vector<CPoint> points;
      long x = PatternSkin::laneX(random.below(576));
      for (int i = 0; i < 6; i++) {
        points.push_back(CPoint(x, top + random.below(40)));
        x += random.below(40) - 10;
      }
      rig.stroke(points, random.below(4) == 0 ? kShift : 0);
      break;
    }
    case 10:
      if (random.below(8) == 0) {
        rig.close();
        rig.open();
      }
      break;
    default: rig.change(2070, static_cast<float>(random.below(2))); break;
  }
  rig.idle();
}

}  // namespace

TEST(EditorThreads, EditingWhileTheEffectPlaysAndTheHostChangesEverything) {
  PatternEditorRig rig;
  VstXSynth& fx = *rig.fx;
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0}, badBlocks{0};

  std::thread audio([&] {
    Random random(7);
    std::vector<float> l(2048), r(2048), ol(2048), orr(2048);
    while (!stop.load(std::memory_order_relaxed)) {
      const int frames = 32 + random.below(2000);
      const float level = random.unitFloat();
      std::fill(l.begin(), l.begin() + frames, level);
      std::fill(r.begin(), r.begin() + frames, level);
      float* in[2] = {l.data(), r.data()};
      float* out[2] = {ol.data(), orr.data()};
      fx.processReplacing(in, out, frames);
      rig.framesPlayed += frames;
      rig.time.ppqPos = rig.framesPlayed * rig.time.tempo / (60.0 * 48000);
      bool bad = false;
      for (int i = 0; i < frames; i++)
        bad = bad || !std::isfinite(ol[i]) || std::fabs(ol[i]) > 2.f * level * 1.0001f + 1e-30f;
      blocks++;
      if (bad) badBlocks++;
    }
  });

  std::thread host([&] {
    Random random(11);
    std::vector<ProgramRecord> bank(kNumPrograms);
    while (!stop.load(std::memory_order_relaxed)) {
      switch (random.below(6)) {
        case 0:
        case 1: fx.setParameter(random.below(9), random.unitFloat()); break;
        case 2: fx.setParameter(0, static_cast<float>(random.below(16)) * myEditor::kPatternStep); break;
        case 3: fx.setProgram(random.below(16)); break;
        case 4: {
          for (ProgramRecord& program : bank) {
            setDefaultProgram(program);
            for (PatternRecord& pattern : program.patterns) {
              pattern.stepKind = static_cast<uint8_t>(random.below(2));
              pattern.stepCount = static_cast<uint8_t>(1 + random.below(12));
              pattern.nextLink = static_cast<uint8_t>(random.below(17));
              for (float& v : pattern.lanes[0]) v = random.unitFloat();
            }
          }
          fx.setChunk(bank.data(), kBankSize, false);
          break;
        }
        default: {
          void* data = nullptr;
          fx.getChunk(&data, random.below(2) == 0);
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  Random random(3);
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(tm1test::stressSeconds(1.0));
  long steps = 0;
  while (std::chrono::steady_clock::now() < end) {
    editorStep(rig, random);
    steps++;
  }
  stop = true;
  audio.join();
  host.join();

  EXPECT_GT(steps, 10);
  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(badBlocks.load(), 0) << "of " << blocks.load();
  void* data = nullptr;
  ASSERT_EQ(fx.getChunk(&data, false), kBankSize);
  std::vector<ProgramRecord> bank(kNumPrograms);
  std::memcpy(bank.data(), data, kBankSize);
  for (const ProgramRecord& program : bank)
    for (const PatternRecord& pattern : program.patterns) {
      ASSERT_LE(pattern.nextLink, kNumPatterns);
      for (float v : pattern.lanes[0]) ASSERT_TRUE(v >= 0.f && v <= 1.f);
    }
}

namespace {

VstTimeInfo attachTime;

VstIntPtr attachHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&attachTime);
  return 0;
}

EffectEditor* buildEditor(VstXSynth& effect) { return new myEditor(&effect); }

}  // namespace

// An effect built without an editor (as a format whose UI lives in another binary builds it)
// gets its editor attached, opened, idled and closed on another thread while its audio thread
// plays MIDI pattern choices, which reach the editor from the audio thread as soon as it is
// there.
TEST(EditorThreads, EditorAttachedWhileMidiChoosesPatterns) {
  PatternEditorRig rig;  // the scratch skin the editor reads
  attachTime = rig.time;
  VstXSynth fx(&attachHost);
  fx.setSampleRate(48000);
  fx.resume();
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};

  std::thread audio([&] {
    Random random(5);
    std::vector<float> l(256, 0.5f), r(256, 0.5f), ol(256), orr(256);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    double ppq = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      note.deltaFrames = static_cast<VstInt32>(random.below(256));
      note.midiData[0] = static_cast<char>(0x90);
      note.midiData[1] = static_cast<char>(36 + random.below(16));
      note.midiData[2] = 100;
      fx.processEvents(&list);
      float* in[2] = {l.data(), r.data()};
      float* out[2] = {ol.data(), orr.data()};
      fx.processReplacing(in, out, 256);
      ppq += 256 * 120.0 / (60.0 * 48000);
      attachTime.ppqPos = ppq;  // read by this thread's own processing call only
      blocks++;
    }
  });

  while (blocks.load() < 20) std::this_thread::yield();
  ASSERT_TRUE(fx.attachEditor(&buildEditor));
  EXPECT_FALSE(fx.attachEditor(&buildEditor));  // once only
  AEffect* effect = fx.getAeffect();
  for (int round = 0; round < 3; round++) {
    effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0);
    for (int i = 0; i < 20; i++) {
      effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  }
  stop = true;
  audio.join();
  EXPECT_GT(blocks.load(), 20);
}
