// The processing call against references computed here from the patterns: gate timing, MIDI
// notes at block offsets, the four snap modes, swing, loops, transport, levels, meters, the
// buffer-handling contracts and the guards against damaged values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "host/platform/flush_to_zero.h"
#include "tests/engine/engine_rig.h"

namespace {

constexpr double kRate = 48000;
constexpr int kEighthFrames = 12000;  // 72 ticks at 120 BPM and 48 kHz

// Open on even eighths, closed on odd ones.
float eighthGate(int tick) { return (tick / 72) % 2 == 0 ? 1.0f : 0.0f; }

// Frames after a step boundary until the smoothed gate crosses one half (the frame of the
// boundary takes the first smoothing step).
int halfwayFrames(double rate) {
  return static_cast<int>(std::ceil(std::log(0.5) / std::log(1.0 - referenceCoeff(rate)))) - 1;
}

// The per-frame gate target of a reference song: pattern `before` until song tick switchAt, then
// pattern `after` with its position posAtSwitch at that tick, both without swing.
std::vector<float> switchReference(EngineRig& rig, int frames, int before, int after,
                                   double switchAt, double posAtSwitch) {
  std::vector<float> target(frames);
  const double inc = rig.ticksPerFrame();
  const PatternRecord& a = rig.pattern(before);
  const PatternRecord& b = rig.pattern(after);
  for (int f = 0; f < frames; ++f) {
    const double t = f * inc;
    if (t < switchAt)
      target[f] = a.lanes[0][static_cast<int>(std::fmod(t, 576.0))];
    else
      target[f] = b.lanes[0][static_cast<int>(std::fmod(t - switchAt + posAtSwitch, 576.0))];
  }
  return target;
}

TEST(GateTiming, EighthGateOpensAndClosesAtEachStep) {
  for (int block : {512, 333, 4096}) {
    EngineRig rig(kRate);
    rig.setLane(0, eighthGate);
    rig.wetOnly();
    rig.start();
    const int frames = 10 * kEighthFrames - 500;
    std::vector<float> out = rig.play(frames, block);

    const int lag = halfwayFrames(kRate);
    std::vector<int> opens = crossings(out, 0.5f, true), closes = crossings(out, 0.5f, false);
    // The envelope starts closed, so the first step opens too.
    ASSERT_EQ(opens.size(), 5u) << block;
    ASSERT_EQ(closes.size(), 5u) << block;
    for (size_t i = 0; i < opens.size(); ++i)
      EXPECT_NEAR(opens[i], 2 * i * kEighthFrames + lag, 3) << block;
    for (size_t i = 0; i < closes.size(); ++i)
      EXPECT_NEAR(closes[i], (2 * i + 1) * kEighthFrames + lag, 3) << block;
    // Settled inside the steps.
    EXPECT_NEAR(out[kEighthFrames / 2], 1.0f, 1e-5f);
    EXPECT_NEAR(out[kEighthFrames * 3 / 2], 0.0f, 1e-5f);
    // And the whole output follows the reference within a few frames of the edges.
    std::vector<float> target = switchReference(rig, frames, 0, 0, 1e9, 0);
    EXPECT_LT(maxDeviation(out, smoothReference(target, kRate)), 0.25f) << block;
  }
}

// A step count changed while the pattern plays (the editor's STEPS) moves the position into the
// new length at the next call, whichever way the length goes.
TEST(PatternLength, AStepCountChangedWhilePlayingTakesEffectAtTheNextCall) {
  struct Case {
    int before, after;  // step counts of eighths: 72 ticks each
  };
  for (const Case& c : {Case{8, 4}, Case{4, 8}, Case{8, 1}, Case{3, 7}}) {
    EngineRig rig(kRate);
    rig.pattern(0).stepCount = static_cast<uint8_t>(c.before);
    rig.setLane(0, [](int t) { return t < 36 ? 1.0f : 0.0f; });
    rig.wetOnly();
    rig.start();
    rig.play(60000, 256);  // 360 ticks into the song
    rig.pattern(0).stepCount = static_cast<uint8_t>(c.after);
    rig.play(256, 256);
    const EngineSnapshot s = engineState(rig.fx());
    const double length = 72.0 * c.after;
    EXPECT_LT(s.patternPos, length) << c.before << " -> " << c.after;
    EXPECT_NEAR(s.patternPos, std::fmod(s.songTicks - s.patternAnchor, length), 1e-6)
        << c.before << " -> " << c.after;
  }
}

TEST(GateTiming, MidiNoteAtABlockOffsetSwitchesAtThatFrame) {
  // Snap OFF: note 40 (pattern E) at offset 100 of the second block switches at that frame, and
  // E plays from its start (open for its first two ticks only).
  EngineRig rig(kRate);
  rig.setLane(0, [](int) { return 0.0f; });
  rig.setLane(4, [](int t) { return t < 2 ? 1.0f : 0.0f; });
  rig.wetOnly();
  rig.start();
  const int block = 512;
  std::vector<float> out = rig.play(4 * block, block, [](int start, int) {
    if (start == 512) return std::vector<MidiMessage>{{100, 0x90, 40, 100}, {300, 0x80, 40, 0}};
    return std::vector<MidiMessage>{};
  });
  EXPECT_EQ(engineState(rig.fx()).playingPattern, 4);
  const int at = block + 100;
  EXPECT_EQ(out[at - 1], 0.0f);
  EXPECT_GT(out[at], 0.0f);
  std::vector<int> opens = crossings(out, 0.5f, true);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0], at + halfwayFrames(kRate));
  // Two ticks later (333 frames) E closes again.
  std::vector<int> closes = crossings(out, 0.5f, false);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_NEAR(closes[0], at + 2 / rig.ticksPerFrame() + halfwayFrames(kRate), 3);
}

// Each snap mode: pattern A closed, pattern B in 6-tick on/off steps; the request comes as a
// MIDI note (note 37) at a song tick, and the switch lands where the mode says.
struct SnapCase {
  const char* name;
  float snap;
  double requestTick;
  double switchTick;   // song tick at which B starts to play
  double posAtSwitch;  // B's position at that tick
};

TEST(PatternChange, EachSnapModeSwitchesOnItsGrid) {
  const SnapCase cases[] = {
      {"off", 0.0f, 100, 100, 0},
      {"quarter, first half", 0.67f, 150, 150, 6},    // anchored at 144
      {"quarter, second half", 0.67f, 230, 288, 0},
      {"octave, first half", 1.0f, 100, 100, 28},     // anchored at 72
      {"octave, second half", 1.0f, 110, 144, 0},
      {"pattern", 0.34f, 700, 1152, 0},               // A began at 576, is 576 long
      {"pattern, request in the first bar", 0.34f, 100, 576, 0},
  };
  const int block = 2048;  // long blocks: the next block's resynchronisation hides nothing
  for (const SnapCase& c : cases) {
    EngineRig rig(kRate);
    rig.setLane(0, [](int) { return 0.0f; });
    rig.setLane(1, [](int t) { return (t / 6) % 2 == 0 ? 1.0f : 0.0f; });
    rig.wetOnly();
    rig.fx().setParameter(kPtnChangeSnap, c.snap);
    rig.start();
    const int requestFrame = static_cast<int>(std::lround(rig.frameOfTick(c.requestTick)));
    const int frames = static_cast<int>(rig.frameOfTick(c.switchTick + 300));
    std::vector<float> out = rig.play(frames, block, [&](int start, int n) {
      if (requestFrame >= start && requestFrame < start + n)
        return std::vector<MidiMessage>{{requestFrame - start, 0x90, 37, 90}};
      return std::vector<MidiMessage>{};
    });
    std::vector<float> reference =
        smoothReference(switchReference(rig, frames, 0, 1, c.switchTick, c.posAtSwitch), kRate);
    EXPECT_LT(maxDeviation(out, reference), 0.25f) << c.name;
    EXPECT_EQ(engineState(rig.fx()).playingPattern, 1) << c.name;
    // The first opening comes at the switch (when B is open there) or at B's next step.
    std::vector<int> opens = crossings(out, 0.5f, true);
    ASSERT_FALSE(opens.empty()) << c.name;
    const double phase = std::fmod(c.posAtSwitch, 12.0);
    const double firstOpenTick = phase < 6 ? c.switchTick : c.switchTick + (12 - phase);
    EXPECT_NEAR(opens[0], rig.frameOfTick(firstOpenTick) + halfwayFrames(kRate), 3) << c.name;
  }
}

TEST(PatternChange, JumpOfMoreThanTheToleranceCompletesAWaitingChange) {
  for (double offset : {0.9, 1.0}) {
    EngineRig rig(kRate);
    rig.fx().setParameter(kPtnChangeSnap, 0.67f);  // quarter
    rig.start();
    // Play to song tick 230 and request B: it waits for 288.
    const int block = 100;
    rig.play(static_cast<int>(rig.frameOfTick(230)), block);
    rig.fx().setParameter(kPattern, 1.0f / 15);
    rig.play(block, block);
    ASSERT_TRUE(engineState(rig.fx()).waitingForSwitch);
    ASSERT_EQ(engineState(rig.fx()).playingPattern, 0);
    // The host's next position lies `offset` ticks from where the gate is.
    rig.time.ppqPos = (engineState(rig.fx()).songTicks + offset) / 144.0;
    std::vector<float> l(block), r(block);
    rig.processBlock(l.data(), r.data(), l.data(), r.data(), block);
    if (offset < 0.95) {
      EXPECT_TRUE(engineState(rig.fx()).waitingForSwitch);
      EXPECT_EQ(engineState(rig.fx()).playingPattern, 0);
    } else {
      EXPECT_FALSE(engineState(rig.fx()).waitingForSwitch);
      EXPECT_EQ(engineState(rig.fx()).playingPattern, 1);
    }
  }
}

TEST(PatternChange, ProgramChangeWithSnapPlaysTheNewChainFromAUntilTheSwitch) {
  // Program 1 selects pattern C; with snap Quarter its chain from A plays until the next quarter.
  EngineRig rig(kRate);
  ProgramRecord* programs = rig.fx().getPrograms();
  for (int p = 0; p < 2; ++p) {
    programs[p].values[kDryWet] = 1.0f;
    programs[p].values[kWetLvl] = 0.5f;
    programs[p].values[kPtnChangeSnap] = 0.67f;
    for (int t = 0; t < kLaneTicks; ++t) {
      programs[p].patterns[0].lanes[0][t] = p == 1 ? 0.5f : 0.0f;  // A
      programs[p].patterns[2].lanes[0][t] = 1.0f;                  // C
    }
  }
  programs[1].values[kPattern] = 2.0f / 15;
  rig.start();
  rig.play(static_cast<int>(rig.frameOfTick(100)), 64);
  rig.fx().setProgram(1);
  // From tick 100 to 144 program 1's A plays (0.5), from 144 on its C (1.0).
  std::vector<float> out = rig.play(static_cast<int>(rig.frameOfTick(100)), 64);
  const double from = rig.frameOfTick(100);
  EXPECT_NEAR(out[static_cast<int>(rig.frameOfTick(140) - from)], 0.5f, 1e-3f);
  EXPECT_NEAR(out[static_cast<int>(rig.frameOfTick(190) - from)], 1.0f, 1e-3f);
  EXPECT_EQ(engineState(rig.fx()).playingPattern, 2);
}

TEST(Swing, MovesTheOffBeatsByTheAmount) {
  // Off-beat eighths open; the quarter unit moves their start from tick 72 of every quarter.
  struct Case {
    float amount;
    double openTick;
  } cases[] = {{0.0f, 40}, {0.5f, 72}, {1.0f, 104}};
  for (const Case& c : cases) {
    EngineRig rig(kRate);
    rig.setLane(0, [](int t) { return t % 144 >= 72 ? 1.0f : 0.0f; });
    rig.wetOnly();
    rig.fx().setParameter(kSwingAmt, c.amount);
    rig.start();
    const int frames = static_cast<int>(rig.frameOfTick(4 * 144));
    std::vector<float> out = rig.play(frames, 480);
    std::vector<int> opens = crossings(out, 0.5f, true);
    std::vector<int> closes = crossings(out, 0.5f, false);
    ASSERT_EQ(opens.size(), 4u) << c.amount;
    for (int q = 0; q < 4; ++q) {
      EXPECT_NEAR(opens[q], rig.frameOfTick(q * 144 + c.openTick) + halfwayFrames(kRate), 3)
          << c.amount << " quarter " << q;
      // The off-beat closes on the next beat, unmoved.
      if (q < 3) {
        EXPECT_NEAR(closes[q], rig.frameOfTick((q + 1) * 144) + halfwayFrames(kRate), 3);
      }
    }
  }
}

TEST(Swing, AChangeWhilePlayingWaitsForTheUnitBoundary) {
  EngineRig rig(kRate);
  rig.start();
  rig.play(static_cast<int>(rig.frameOfTick(100)), 120);
  rig.fx().setParameter(kSwingAmt, 1.0f);
  rig.play(static_cast<int>(rig.frameOfTick(43)), 120);  // to about 143
  EXPECT_TRUE(engineState(rig.fx()).swingPending);
  EXPECT_DOUBLE_EQ(engineState(rig.fx()).swingMap.offset, 0.5);
  rig.play(static_cast<int>(rig.frameOfTick(2)), 120);  // past 144
  EXPECT_FALSE(engineState(rig.fx()).swingPending);
  EXPECT_NEAR(engineState(rig.fx()).swingMap.offset, 0.1, 1e-6);
}

TEST(Loop, HostCycleWrapsTheGate) {
  // Open for the first 36 ticks of the bar; a loop over the first two quarters replays them.
  EngineRig rig(kRate);
  rig.setLane(0, [](int t) { return t < 36 ? 1.0f : 0.0f; });
  rig.wetOnly();
  rig.setLoop(0, 2);
  rig.start();
  const int loopFrames = static_cast<int>(rig.frameOfTick(288));
  std::vector<float> out = rig.play(3 * loopFrames + 1000, 700);  // wraps fall inside blocks
  std::vector<int> opens = crossings(out, 0.5f, true);
  ASSERT_EQ(opens.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(opens[i], i * loopFrames + halfwayFrames(kRate), 3) << i;
  EXPECT_LT(engineState(rig.fx()).songTicks, 288);

  // A cycle that does not run forward is no loop: the song runs on.
  EngineRig reversed(kRate);
  reversed.setLoop(2, 1);
  reversed.start();
  reversed.play(3 * loopFrames, 700);
  EXPECT_GT(engineState(reversed.fx()).songTicks, 3 * 288 - 1);
}

TEST(Transport, HostStoppedGateStandsOrRunsOnByTheSwitch) {
  for (float transport : {0.0f, 1.0f}) {
    EngineRig rig(kRate);
    rig.setLane(0, eighthGate);
    rig.wetOnly();
    rig.fx().setParameter(kTransport, transport);
    rig.stopHost();
    rig.start(0);
    std::vector<float> out = rig.play(4 * kEighthFrames, 512);
    if (transport < 0.5f) {
      // The gate stays on the first step's value.
      EXPECT_TRUE(crossings(out, 0.5f, false).empty());
      EXPECT_NEAR(out.back(), 1.0f, 1e-5f);
      EXPECT_DOUBLE_EQ(engineState(rig.fx()).songTicks, 0);
    } else {
      // It runs on by itself at the host's tempo.
      std::vector<int> closes = crossings(out, 0.5f, false);
      ASSERT_EQ(closes.size(), 2u);
      EXPECT_NEAR(closes[0], kEighthFrames + halfwayFrames(kRate), 3);
      EXPECT_NEAR(closes[1], 3 * kEighthFrames + halfwayFrames(kRate), 3);
    }
  }
}

// A song with everything moving: swing, chain, MIDI pattern changes with snapping, a loop, noise
// input and a level change.
struct BusySong {
  explicit BusySong(EngineRig& rig) {
    rig.setLane(0, [](int t) { return float((t * 7) % 11) / 10.0f; });
    rig.setLane(1, eighthGate);
    rig.setLane(2, [](int t) { return t % 48 < 20 ? 1.0f : 0.25f; });
    rig.pattern(1).nextLink = 3;  // B -> C
    rig.pattern(2).stepKind = 1;
    rig.pattern(2).stepCount = 5;
    rig.fx().setParameter(kSwingAmt, 0.8f);
    rig.fx().setParameter(kPtnChangeSnap, 1.0f);
    rig.fx().setParameter(kDryWet, 0.6f);
    rig.setLoop(1, 7);
    rig.start(0.5);
  }
  static std::vector<MidiMessage> midi(int block) {
    static const uint8_t notes[] = {37, 36, 38, 37, 40};
    if (block % 7 != 3) return {};
    return {{block % 50, 0x90, notes[block % 5], 100}, {block % 50 + 3, 0x80, 37, 0}};
  }
  static float input(int frame, int channel) {
    return std::sin(frame * (channel ? 0.031f : 0.017f)) * 0.8f;
  }
};

TEST(Buffers, InPlaceAndAccumulatingCallsGiveTheReplacingResult) {
  const int block = 200, blocks = 400;
  EngineRig reference(kRate), inPlace(kRate), accumulating(kRate);
  BusySong a(reference), b(inPlace), c(accumulating);
  std::vector<float> l(block), r(block), ol(block), orr(block), il(block), ir(block);
  std::vector<float> al(block), ar(block), aol(block), aor(block);
  for (int k = 0; k < blocks; ++k) {
    std::vector<MidiMessage> midi = BusySong::midi(k);
    if (k == 200) {
      for (EngineRig* rig : {&reference, &inPlace, &accumulating})
        rig->fx().setParameter(kDryLvl, 0.4f);
    }
    for (int i = 0; i < block; ++i) {
      l[i] = il[i] = al[i] = BusySong::input(k * block + i, 0);
      r[i] = ir[i] = ar[i] = BusySong::input(k * block + i, 1);
      aol[i] = aor[i] = 1234.0f;  // an accumulating call must overwrite this
    }
    for (EngineRig* rig : {&reference, &inPlace, &accumulating})
      if (!midi.empty()) rig->sendMidi(midi);
    reference.processBlock(l.data(), r.data(), ol.data(), orr.data(), block);
    inPlace.processBlock(il.data(), ir.data(), il.data(), ir.data(), block);
    accumulating.processBlock(al.data(), ar.data(), aol.data(), aor.data(), block, true);
    ASSERT_EQ(0, std::memcmp(ol.data(), il.data(), block * sizeof(float))) << k;
    ASSERT_EQ(0, std::memcmp(orr.data(), ir.data(), block * sizeof(float))) << k;
    ASSERT_EQ(0, std::memcmp(ol.data(), aol.data(), block * sizeof(float))) << k;
    ASSERT_EQ(0, std::memcmp(orr.data(), aor.data(), block * sizeof(float))) << k;
  }
}

// Separate buffers take the peaks while mixing (and, for a flat envelope, the output's from the
// input's); shared buffers take them from the buffers before and after. Both must give the same
// outputs and meters bit for bit, for every kind of input and gain, including a gain of 0 with
// infinite input (whose products are not numbers and count for no peak).
TEST(Buffers, SeparateAndSharedBuffersGiveTheSameOutputsAndMeters) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float denormal = std::numeric_limits<float>::min() * 0.25f;
  struct Case {
    const char* name;
    float dryWet, dryLvl, wetLvl;
    int lane;  // 0 closed, 1 open, 2 eighth gate, 3 a new value every tick
  } cases[] = {
      {"wet, closed (gain 0)", 1.0f, 0.5f, 0.5f, 0},
      {"wet, open", 1.0f, 0.0f, 0.5f, 1},
      {"half, eighth gate", 0.5f, 0.3f, 0.7f, 2},
      {"wet, every tick", 1.0f, 0.0f, 0.5f, 3},
      {"dry only", 0.0f, 0.5f, 0.0f, 2},
  };
  auto inputAt = [&](int kind, int frame, int channel) -> float {
    const float tone = std::sin(frame * (channel ? 0.031f : 0.017f)) * 0.8f;
    switch (kind) {
      case 1: return frame % 37 == 5 ? (channel ? -inf : inf) : tone;
      case 2: return frame % 41 == 3 ? nan : tone;
      case 3: return frame % 3 == 0 ? denormal : -denormal;
      default: return tone;
    }
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 4; ++kind) {
      // shared: the outputs are the inputs; crossed: each output is the other channel's input
      // (shared in a way the kernels cannot take, so it goes through the work buffer).
      EngineRig separate(kRate), shared(kRate), crossed(kRate);
      for (EngineRig* rig : {&separate, &shared, &crossed}) {
        rig->setLane(0, [&](int t) {
          if (c.lane == 2) return eighthGate(t);
          if (c.lane == 3) return 1.0f - static_cast<float>(t % 72) / 72.0f;
          return static_cast<float>(c.lane);
        });
        rig->fx().setParameter(kDryWet, c.dryWet);
        rig->fx().setParameter(kDryLvl, c.dryLvl);
        rig->fx().setParameter(kWetLvl, c.wetLvl);
        rig->start();
      }
      std::vector<float> l(333), r(333), ol(333), orr(333), il(333), ir(333), cl(333), cr(333);
      int frame = 0;
      for (int k = 0; k < 300; ++k) {
        const int n = 1 + (k * 97) % 333;  // sub-blocks of every length, splits anywhere
        if (k == 150) {  // a level change mid-song: the smoothing runs again
          separate.fx().setParameter(kDryLvl, 0.1f);
          shared.fx().setParameter(kDryLvl, 0.1f);
          crossed.fx().setParameter(kDryLvl, 0.1f);
        }
        for (int i = 0; i < n; ++i) {
          l[i] = il[i] = cl[i] = inputAt(kind, frame + i, 0);
          r[i] = ir[i] = cr[i] = inputAt(kind, frame + i, 1);
        }
        separate.processBlock(l.data(), r.data(), ol.data(), orr.data(), n);
        shared.processBlock(il.data(), ir.data(), il.data(), ir.data(), n);
        crossed.processBlock(cl.data(), cr.data(), cr.data(), cl.data(), n);
        frame += n;
        ASSERT_EQ(0, std::memcmp(ol.data(), il.data(), n * sizeof(float))) << c.name << kind;
        ASSERT_EQ(0, std::memcmp(orr.data(), ir.data(), n * sizeof(float))) << c.name << kind;
        ASSERT_EQ(0, std::memcmp(ol.data(), cr.data(), n * sizeof(float))) << c.name << kind;
        ASSERT_EQ(0, std::memcmp(orr.data(), cl.data(), n * sizeof(float))) << c.name << kind;
        if (k % 7 == 0) {
          float a[6], b[6], x[6];
          separate.fx().fetchMeters(a);
          shared.fx().fetchMeters(b);
          crossed.fx().fetchMeters(x);
          ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << c.name << " input " << kind << " " << k;
          ASSERT_EQ(0, std::memcmp(a, x, sizeof a)) << c.name << " input " << kind << " " << k;
        }
      }
    }
  }
}

TEST(Levels, DryAndWetPathsPassTheInputOnceSettled) {
  struct Case {
    float dryWet, dryLvl, wetLvl, lane, expectedGain;
  } cases[] = {
      {0.0f, 0.5f, 0.0f, 0.0f, 1.0f},   // all dry at unity
      {1.0f, 0.0f, 0.5f, 1.0f, 1.0f},   // all wet, gate open
      {1.0f, 0.5f, 0.5f, 0.0f, 0.0f},   // all wet, gate closed: silent
      {0.5f, 0.25f, 0.5f, 1.0f, 0.75f}, // half of 0.5 dry plus half of the open gate
  };
  for (const Case& c : cases) {
    EngineRig rig(kRate);
    rig.setLane(0, [&](int) { return c.lane; });
    rig.fx().setParameter(kDryWet, c.dryWet);
    rig.fx().setParameter(kDryLvl, c.dryLvl);
    rig.fx().setParameter(kWetLvl, c.wetLvl);
    rig.start();
    std::vector<float> out = rig.play(4800, 480, -0.5f);
    EXPECT_NEAR(out.back(), -0.5f * c.expectedGain, 1e-6f) << c.dryWet;
  }
}

TEST(Levels, LevelChangesGlideOverFiftyMilliseconds) {
  EngineRig rig(kRate);
  rig.fx().setParameter(kDryWet, 0.0f);
  rig.fx().setParameter(kDryLvl, 0.5f);
  rig.start();
  rig.play(480, 480);
  rig.fx().setParameter(kDryLvl, 0.0f);
  std::vector<float> out = rig.play(2400, 480);  // 50 ms
  EXPECT_GT(out[0], 0.9f);  // no jump
  EXPECT_NEAR(out[2399], 0.001f, 2e-4f);
}

// Levels that move frame by frame (two at once, changed again mid-glide) follow the one-pole
// glide toward their targets, whatever the block size, and the output meter sees the frames
// while they move.
TEST(Levels, MovingLevelsFollowTheGlide) {
  const double c = 1.0 - std::pow(0.001, 1.0 / (0.05 * kRate));
  for (int block : {1, 7, 120, 333, 2048}) {
    EngineRig rig(kRate);  // lane closed: the gain is (1 - mix) * dryGain
    rig.fx().setParameter(kDryWet, 0.0f);
    rig.fx().setParameter(kDryLvl, 0.5f);
    rig.start();
    double mix = 0, dry = 1;
    std::vector<float> out;
    float peak = 0;
    for (const auto& [dryWet, dryLvl] : {std::pair{0.5f, 0.1f}, std::pair{0.1f, 0.4f}}) {
      rig.fx().setParameter(kDryWet, dryWet);
      rig.fx().setParameter(kDryLvl, dryLvl);
      float ignored[6];
      rig.fx().fetchMeters(ignored);
      out = rig.play(4800, block);
      float meters[6];
      rig.fx().fetchMeters(meters);
      peak = 0;
      for (size_t j = 0; j < out.size(); ++j) {
        mix += (dryWet - mix) * c;
        dry += (2.0 * dryLvl - dry) * c;
        ASSERT_NEAR(out[j], (1 - mix) * dry, 1e-5) << block << " frame " << j;
        peak = std::max(peak, std::fabs(out[j]));
      }
      EXPECT_EQ(meters[kOutputPeakMeter], peak) << block;
    }
  }
}

TEST(Meters, BlockPeaksUntilFetched) {
  EngineRig rig(kRate);
  rig.fx().setParameter(kDryWet, 0.0f);
  rig.fx().setParameter(kDryLvl, 0.25f);  // dry at one half
  rig.start();
  rig.play(4800, 512, -0.5f);
  float meters[6] = {9, 9, 9, 9, 9, 9};
  rig.fx().fetchMeters(meters);
  EXPECT_FLOAT_EQ(meters[0], 0.5f);
  EXPECT_NEAR(meters[3], 0.25f, 1e-6f);
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(meters[i], 0.0f);
  rig.fx().fetchMeters(meters);
  for (float m : meters) EXPECT_EQ(m, 0.0f);
}

// Without a usable tempo and position the gate does not run: the input passes unchanged, in
// place as into separate output buffers (which must not keep what they held before), through
// both of the entry point's processing calls.
TEST(HostTime, WithoutTimeOrTempoTheInputPassesThrough) {
  for (int variant = 0; variant < 5; ++variant) {
    for (int layout = 0; layout < 3; ++layout) {  // separate, in place, accumulating
      SCOPED_TRACE(testing::Message() << "variant " << variant << ", layout " << layout);
      EngineRig rig(kRate);
      rig.start();
      if (variant == 0) rig.answerTime = false;
      if (variant == 1) rig.time.tempo = 0;
      if (variant == 2) rig.time.tempo = std::nan("");
      if (variant == 3) rig.time.tempo = -120;
      if (variant == 4) rig.time.ppqPos = std::numeric_limits<double>::infinity();
      std::vector<float> left(64), right(64), outLeft(64, 7.0f), outRight(64, 7.0f);
      for (int i = 0; i < 64; ++i) {
        left[i] = 0.01f * static_cast<float>(i);
        right[i] = -0.5f;
      }
      const std::vector<float> inLeft = left, inRight = right;
      float* in[2] = {left.data(), right.data()};
      float* separate[2] = {outLeft.data(), outRight.data()};
      float** out = layout == 1 ? in : separate;
      AEffect* e = rig.fx().getAeffect();
      if (layout == 2)
        e->process(e, in, out, 64);
      else
        e->processReplacing(e, in, out, 64);
      EXPECT_EQ(std::vector<float>(out[0], out[0] + 64), inLeft);
      EXPECT_EQ(std::vector<float>(out[1], out[1] + 64), inRight);
      float meters[6];
      rig.fx().fetchMeters(meters);
      EXPECT_EQ(meters[0], 0.0f);
      EXPECT_GE(rig.timeRequests, 1);
    }
  }
}

TEST(Midi, QueueSortsByOffsetKeepsLateEventsAndDropsTheOverflow) {
  EngineRig rig(kRate);
  rig.start();
  std::vector<MidiMessage> messages = {{-1, 0x90, 36, 100},  {300, 0x90, 38, 1},
                                       {-7, 0x90, 39, 100},  {5, 0xB0, 1, 2},
                                       {5, 0xF8, 0, 0},      {2, 0x90, 40, 0},
                                       {1, 0xE0, 3, 4},      {0, 0xD0, 9, 0}};
  rig.sendMidi(messages);
  const MidiQueue& q = rig.fx().gateEngine().queuedEvents();
  ASSERT_EQ(q.count, 7);  // the clock message is not queued
  const int32_t order[] = {0, 0, 1, 2, 5, 300, -1};  // -7 applies at the block's start
  for (int i = 0; i < 7; ++i) EXPECT_EQ(q.events[i].deltaFrames, order[i]) << i;
  EXPECT_EQ(q.events[4].kind, 2);

  // A block of 256: the events up to 5 apply; 300 waits; the note at -7 selected D at frame 0.
  rig.play(256, 256);
  EXPECT_EQ(engineState(rig.fx()).playingPattern, 3);
  EXPECT_EQ(q.readIndex, 5);
  // The next block reaches 300: pattern C; the -1 event never applies.
  rig.play(512, 512);
  EXPECT_EQ(engineState(rig.fx()).playingPattern, 2);
  EXPECT_EQ(q.readIndex, 6);

  std::vector<MidiMessage> flood(300, MidiMessage{10, 0x90, 37, 100});
  rig.sendMidi(flood);
  EXPECT_EQ(q.count, MidiQueue::kCapacity);
  EXPECT_EQ(q.readIndex, 0);
}

TEST(DamagedValues, LanesThatAreNotFiniteReadAsClosed) {
  // A lane written with NaN and infinities (past the bank loader, as a shared record can be)
  // plays like the same lane with zeros there.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto damaged = [&](int t) {
    if (t % 72 < 20) return (t / 20) % 3 == 0 ? nan : ((t / 20) % 3 == 1 ? inf : -inf);
    return eighthGate(t);
  };
  auto clean = [&](int t) { return t % 72 < 20 ? 0.0f : eighthGate(t); };
  EngineRig bad(kRate), good(kRate);
  bad.setLane(0, damaged);
  good.setLane(0, clean);
  for (EngineRig* rig : {&bad, &good}) {
    rig->fx().setParameter(kDryWet, 0.7f);
    rig->start();
  }
  std::vector<float> outBad = bad.play(8 * kEighthFrames, 500);
  std::vector<float> outGood = good.play(8 * kEighthFrames, 500);
  for (float v : outBad) ASSERT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(engineState(bad.fx()).envelope));
  EXPECT_EQ(outBad, outGood);
  // A huge finite value is pinned, so gain times audio stays finite.
  bad.setLane(0, [](int) { return 3e38f; });
  std::vector<float> loud = bad.play(4800, 480, 1e30f);
  for (float v : loud) ASSERT_TRUE(std::isfinite(v));
}

TEST(DamagedValues, PatternFieldsOutsideTheEditorsRangeStayInsideTheRecords) {
  EngineRig rig(kRate);
  for (int p = 0; p < kNumPatterns; ++p) {
    rig.pattern(p).stepKind = static_cast<uint8_t>(p * 17);
    rig.pattern(p).stepCount = static_cast<uint8_t>(p * 3);  // 0 for A
    rig.pattern(p).nextLink = static_cast<uint8_t>(200 + p);
  }
  rig.pattern(3).nextLink = 16;  // D -> P
  rig.wetOnly();
  rig.start();
  std::vector<float> out = rig.play(96000, 1000, [](int start, int) {
    return std::vector<MidiMessage>{{7, 0x90, static_cast<uint8_t>(36 + (start / 1000) % 16), 9}};
  });
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GE(engineState(rig.fx()).playingPattern, 0);
  EXPECT_LT(engineState(rig.fx()).playingPattern, kNumPatterns);
}

TEST(SampleRates, ExtremeRatesAndNoRateAtAllKeepProcessing) {
  // Below 200 Hz a sub-block is one frame; far above, it stops at the envelope buffer; with no
  // rate set the interface's 44100 Hz applies from construction.
  struct Case {
    double rate;
    bool setRate;
    int subBlock;
  } cases[] = {{100, true, 1}, {30e6, true, 65536}, {44100, false, 110}};
  for (const Case& c : cases) {
    EngineRig rig(c.rate);
    rig.setLane(0, eighthGate);
    rig.wetOnly();
    if (c.setRate) rig.start();
    EXPECT_EQ(engineState(rig.fx()).subBlockLength, c.subBlock) << c.rate;
    const int frames = c.rate > 1e6 ? 140000 : 2000;
    std::vector<float> out = rig.play(frames, frames);
    for (float v : out) ASSERT_TRUE(std::isfinite(v)) << c.rate;
    EXPECT_GT(engineState(rig.fx()).songTicks, 0) << c.rate;
  }
  // Without a sample rate the gate runs at 44.1 kHz timing.
  EngineRig rig(44100);
  rig.setLane(0, eighthGate);
  rig.fx().setParameter(kDryWet, 1.0f);
  std::vector<float> out = rig.play(3 * 11025, 512);
  std::vector<int> closes = crossings(out, 0.5f, false);
  ASSERT_FALSE(closes.empty());
  EXPECT_NEAR(closes[0], 11025 + halfwayFrames(44100), 3);
  // A rate that is not a positive number is ignored.
  rig.fx().setSampleRate(0.0f);
  rig.fx().setSampleRate(std::nanf(""));
  EXPECT_EQ(engineState(rig.fx()).subBlockLength, 110);
  EXPECT_GT(engineState(rig.fx()).envelopeCoeff, 0.0f);
}

TEST(FlushToZero, OnWhileProcessingAndRestoredOnEveryWayOut) {
#if defined(__SSE__)
  const float tiny = std::numeric_limits<float>::min() * 0.25f;  // a denormal
  for (bool answerTime : {true, false}) {
    for (bool wasOn : {false, true}) {
      EngineRig rig(kRate);
      rig.fx().setParameter(kDryWet, 0.0f);
      rig.fx().setParameter(kDryLvl, 0.5f);  // unity gain: the output is input times 1
      rig.start();
      rig.answerTime = answerTime;
      const unsigned before = _mm_getcsr();
      // The host's mode, then the other one, then the first again: the effect remembers the
      // mode between calls and must not be misled when the host changes it.
      for (bool on : {wasOn, !wasOn, wasOn}) {
        const unsigned host = on ? (before | 0x8000u) : (before & ~0x8000u);
        _mm_setcsr(host);
        EXPECT_EQ(ScopedFlushToZero::flushesToZero(), on);
        std::vector<float> in(64, tiny), out(64, 5.0f);
        rig.processBlock(in.data(), in.data(), out.data(), out.data(), 64);
        EXPECT_EQ(ScopedFlushToZero::active(), on);
        // Every mode bit as the host had it (the sticky exception flags, bits 0..5, aside).
        EXPECT_EQ(_mm_getcsr() & ~0x3fu, host & ~0x3fu);
        _mm_setcsr(before);
        if (answerTime)
          EXPECT_EQ(out[10], 0.0f);  // the denormal product was flushed
        else
          EXPECT_EQ(out[10], tiny);  // the input passed through as it is
      }
    }
  }
#else
  GTEST_SKIP() << "no SSE control register";
#endif
}

TEST(LinkRequest, OneSlotTakenByTheNextCall) {
  EngineRig rig(kRate);
  rig.start();
  rig.play(static_cast<int>(rig.frameOfTick(300)), 256);
  EXPECT_TRUE(rig.fx().setLinkRequest(0, 2));
  EXPECT_FALSE(rig.fx().setLinkRequest(0, 5));  // still pending
  EXPECT_EQ(rig.pattern(0).nextLink, 0);
  const double posBefore = engineState(rig.fx()).patternPos;
  const double songBefore = engineState(rig.fx()).songTicks;
  rig.play(256, 256);
  EXPECT_EQ(rig.pattern(0).nextLink, 3);
  EXPECT_DOUBLE_EQ(engineState(rig.fx()).patternAnchor, std::trunc(songBefore - posBefore));
  EXPECT_TRUE(rig.fx().setLinkRequest(1, 1));
  // Requests outside the sixteen patterns are refused.
  rig.play(256, 256);
  EXPECT_FALSE(rig.fx().setLinkRequest(-1, 0));
  EXPECT_FALSE(rig.fx().setLinkRequest(0, 16));
  // A→C now: after A's 576 ticks C plays.
  rig.play(static_cast<int>(rig.frameOfTick(300)), 256);
  EXPECT_EQ(engineState(rig.fx()).playingPattern, 2);
}

// A waiting request takes another byte for its own pattern (an undo of the choice); for another
// pattern, or once the audio thread has taken it, there is nothing to replace.
TEST(LinkRequest, AWaitingRequestTakesAnotherByte) {
  EngineRig rig(kRate);
  rig.start();
  EXPECT_FALSE(rig.fx().replaceLinkRequest(0, 0));  // nothing waits
  ASSERT_TRUE(rig.fx().setLinkRequest(0, 4));
  EXPECT_FALSE(rig.fx().replaceLinkRequest(1, 0));
  EXPECT_FALSE(rig.fx().replaceLinkRequest(0, 17));
  EXPECT_TRUE(rig.fx().replaceLinkRequest(0, 0));
  rig.pattern(0).nextLink = 9;
  rig.play(256, 256);
  EXPECT_EQ(rig.pattern(0).nextLink, 0);  // the replaced byte, no link
  EXPECT_FALSE(rig.fx().replaceLinkRequest(0, 3));
  EXPECT_TRUE(rig.fx().setLinkRequest(0, 1));  // the slot is free again
}

}  // namespace
