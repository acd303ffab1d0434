// tm1-engine-fingerprint: renders several hundred processing situations (pattern kinds, block
// sizes, sample rates, swing changes, MIDI with every snap mode, loops, jumps, tempo changes,
// stop and start, in-place buffers, denormals, hosts with and without flush-to-zero) and prints a
// hash of every output sample and of the engine state after every block, one line a situation
// and a last line for all. An optimisation of the engine must leave every line as it was: run it
// before and after the change and compare the outputs.
#include <xmmintrin.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "host/platform/message_box.h"
#include "plugin/mix_kernels.h"
#include "tests/engine/engine_rig.h"

namespace {

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 1099511628211ull;
    }
  }
  template <typename T>
  void add(T v) { bytes(&v, sizeof v); }
};

struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345) {}
  uint32_t next() { s = s * 1664525u + 1013904223u; return s >> 8; }
  double unit() { return next() / 16777216.0; }
  int below(int n) { return static_cast<int>(unit() * n); }
};

void state(Hash& h, VstXSynth& fx) {
  const EngineSnapshot e = engineState(fx);
  h.add(e.songTicks);
  h.add(e.patternPos);
  h.add(e.patternAnchor);
  h.add(e.playingPattern);
  h.add(e.chainStart);
  h.add(e.waitingForSwitch);
  h.add(e.changePending);
  h.add(e.switchTick);
  h.add(e.envelope);
  h.add(e.cachedLaneValue);
  h.add(e.swingPending);
  h.add(e.swingMap.offset);
  h.add(e.swingMap.firstHalfRate);
  h.add(e.swingMap.secondHalfRate);
  h.add(e.swingMap.unitTicks);
  h.add(e.midiReadIndex);
}

float eighth(int t) { return (t / 72) % 2 == 0 ? 1.0f : 0.0f; }

// kind: 0 eighth gate, 1 tick decay, 2 busy song, 3 random everything.
uint64_t scenario(int kind, int block, double rate, uint32_t seed, bool hostFtz, bool inPlace,
                  bool varyBlock, bool tempoChanges, int seconds10, bool fastPaths) {
  Hash h;
  Rng rng(seed);
  EngineRig rig(rate);
  rig.fx().setFastPaths(fastPaths);
  if (kind == 0) rig.setLane(0, eighth);
  if (kind == 1) rig.setLane(0, [](int t) { return 1.0f - static_cast<float>(t % 72) / 72.0f; });
  if (kind >= 2) {
    rig.setLane(0, [](int t) { return float((t * 7) % 11) / 10.0f; });
    rig.setLane(1, eighth);
    rig.setLane(2, [](int t) { return t % 48 < 20 ? 1.0f : 0.25f; });
    rig.setLane(3, [](int t) { return t % 5 == 0 ? 1.0f : 0.0f; });
    rig.pattern(1).nextLink = 3;
    rig.pattern(2).stepKind = 1;
    rig.pattern(2).stepCount = 5;
    rig.pattern(3).stepCount = 3;
    rig.pattern(3).nextLink = 5;  // D -> E -> D
    rig.pattern(4).nextLink = 4;
    rig.pattern(4).stepCount = 7;
    rig.fx().setParameter(kSwingAmt, 0.8f);
    rig.fx().setParameter(kPtnChangeSnap, static_cast<float>(seed % 4) / 3.0f);
    rig.fx().setParameter(kDryWet, 0.6f);
    if (seed % 3 != 0) rig.setLoop(1, 7 + (seed % 5) * 0.37);
  } else {
    rig.wetOnly();
    // Straight for the second seed (the first keeps the lowest SwingAmt, 10 %).
    if (seed == 1) rig.fx().setParameter(kSwingAmt, 0.5f);
  }
  if (kind == 3) {
    for (int p = 0; p < 6; ++p)
      for (int t = 0; t < kLaneTicks; ++t) rig.pattern(p).lanes[0][t] = static_cast<float>(rng.unit());
    rig.fx().setParameter(kSwingAmt, static_cast<float>(rng.unit()));
  }
  rig.start(kind >= 2 ? 0.5 + (seed % 7) * 0.1 : 0.0);
  const unsigned csr = _mm_getcsr();
  const int total = static_cast<int>(rate * seconds10 / 10);
  std::vector<float> l(65536 + 8), r(65536 + 8), ol(65536 + 8), orr(65536 + 8);
  int done = 0, k = 0;
  while (done < total) {
    int n = block;
    if (varyBlock) n = 1 + rng.below(block);
    if (n > total - done) n = total - done;
    for (int i = 0; i < n; ++i) {
      const int f = done + i;
      l[i] = std::sin(f * 0.017f) * 0.8f + (kind == 3 && f % 97 == 0 ? 1e-40f : 0.0f);
      r[i] = std::sin(f * 0.031f) * 0.8f;
      if (kind == 3 && (f / 1000) % 5 == 2) l[i] = r[i] = 1e-39f;  // denormal input
      ol[i] = orr[i] = 77.0f;
    }
    if (kind >= 2) {
      if (k % 7 == 3) {
        static const uint8_t notes[] = {37, 36, 38, 37, 40, 39};
        const int off = rng.below(n + 20);
        rig.sendMidi({{off, 0x90, notes[k % 6], 100}, {off + 3, 0x80, 37, 0}});
      }
      if (k % 13 == 5) rig.fx().setParameter(kSwingAmt, static_cast<float>(rng.unit()));
      if (k % 17 == 8) rig.fx().setParameter(kSwingUnit, rng.unit() < 0.5 ? 0.0f : 1.0f);
      if (k % 23 == 11) rig.fx().setParameter(kDryLvl, static_cast<float>(rng.unit()));
      if (k % 29 == 14) rig.fx().setParameter(kDryWet, static_cast<float>(rng.unit()));
      if (k % 31 == 3) rig.fx().setParameter(kPtnChangeSnap, static_cast<float>(rng.below(4)) / 3.0f);
      if (k % 37 == 20) {
        const int pattern = rng.below(6);  // two statements: the draws in a fixed order
        const int target = rng.below(6);
        rig.fx().setLinkRequest(pattern, target);
      }
      if (k % 41 == 30) rig.fx().setParameter(kTransport, rng.unit() < 0.5 ? 0.0f : 1.0f);
      if (k % 43 == 30) { if (rig.time.flags & kVstTransportPlaying) rig.stopHost(); else rig.time.flags |= kVstTransportPlaying; }
      if (k % 47 == 9) rig.time.ppqPos += rng.unit() * 3 - 1;  // a jump
      if (k % 53 == 9) rig.fx().setParameter(kPattern, static_cast<float>(rng.below(6)) / 15.0f);
    }
    if (tempoChanges && k % 5 == 0) rig.time.tempo = 60 + rng.unit() * 140;
    if (tempoChanges && k % 11 == 0) rig.time.tempo = 120;
    // Now and then a very fast tempo: several lane indices in one sub-block.
    if (tempoChanges && k % 13 == 6) rig.time.tempo = 400 + (k % 3) * 299.5;
    _mm_setcsr(hostFtz ? (csr | 0x8040u) : (csr & ~0x8040u));
    if (inPlace)
      rig.processBlock(l.data(), r.data(), l.data(), r.data(), n);
    else
      rig.processBlock(l.data(), r.data(), ol.data(), orr.data(), n);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(csr);
    // The control modes the call leaves behind; the sticky exception flags (bits 0..5) say only
    // that some operation rounded or underflowed, which nothing downstream reads.
    h.add(after & ~0x3fu);
    h.bytes(inPlace ? l.data() : ol.data(), n * sizeof(float));
    h.bytes(inPlace ? r.data() : orr.data(), n * sizeof(float));
    state(h, rig.fx());
    if (k % 19 == 0) {
      float meters[6];
      rig.fx().fetchMeters(meters);
      h.bytes(meters, sizeof meters);
    }
    done += n;
    ++k;
  }
  if (kind >= 1 && seed % 2 == 0) {
    // A new sample rate mid-song and more playing.
    rig.fx().setSampleRate(static_cast<float>(rate * 0.5 + 1000));
    rig.fx().resume();
    std::vector<float> out = rig.play(20000, block);
    h.bytes(out.data(), out.size() * sizeof(float));
    state(h, rig.fx());
  }
  return h.h;
}

}  // namespace

// Options: --general runs every sub-block through the general path (the fast paths off);
// --expect HASH answers 1 unless the last line's hash is HASH; --quiet prints only that line.
int main(int argc, char** argv) {
  bool fastPaths = true, quiet = false;
  const char* expected = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--general") == 0) {
      fastPaths = false;
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else if (std::strcmp(argv[i], "--expect") == 0 && i + 1 < argc) {
      expected = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--general] [--quiet] [--expect HASH]\n", argv[0]);
      return 2;
    }
  }
  setMessageSink([](const char*, const char*) {});  // no skin here: its messages are not wanted
  uint64_t all = 1;
  int count = 0;
  const int blocks[] = {1, 7, 32, 100, 120, 256, 333, 2048, 5000};
  const double rates[] = {22050, 44100, 48000, 96000, 100, 192000};
  for (int kind = 0; kind < 4; ++kind)
    for (int b : blocks)
      for (double rate : rates) {
        if (rate == 100 && b > 256) continue;
        for (uint32_t seed = 0; seed < (kind >= 2 ? 6u : 2u); ++seed) {
          const bool ftz = seed % 2 == 0;
          const bool inPlace = seed % 3 == 1;
          const bool vary = seed % 4 >= 2;
          // Tempo changes (up to 999 BPM) in the patterns with swing changes, and straight on
          // both plain lanes.
          const bool tempo = (kind >= 1 && seed % 5 >= 2) || (kind <= 1 && seed == 1);
          const int secs10 = rate >= 96000 ? 15 : (b == 1 ? 8 : 40);
          const uint64_t v =
              scenario(kind, b, rate, seed, ftz, inPlace, vary, tempo, secs10, fastPaths);
          if (!quiet) std::printf("%d %d %g %u %016" PRIx64 "\n", kind, b, rate, seed, v);
          all = all * 31 + v;
          ++count;
        }
      }
  char line[64];
  std::snprintf(line, sizeof line, "%016" PRIx64, all);
  std::printf("ALL %d %s\n", count, line);
  // Which form of the mixing kernels gave it (TM1_KERNELS=sse2 forces the fallback).
  std::printf("kernels %s\n", kernels::kernelPath() == kernels::KernelPath::kAvx2 ? "avx2" : "sse2");
  if (expected && std::strcmp(expected, line) != 0) {
    std::fprintf(stderr, "fingerprint %s, expected %s\n", line, expected);
    return 1;
  }
  return 0;
}
