// The envelope's pure parts: pattern lengths and links, chain resolution, the swing mapping and
// its boundary, the smoothing constants and sub-block lengths.
#include "plugin/gate_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct Patterns {
  PatternRecord p[kNumPatterns];
  Patterns() {
    std::memset(p, 0, sizeof p);
    for (PatternRecord& r : p) r.stepCount = 8;  // 576 ticks, unlinked
  }
  // Pattern a's length in eighth steps (72 ticks each) and its next pattern (-1 none).
  void set(int a, int eighths, int next) {
    p[a].stepKind = 0;
    p[a].stepCount = static_cast<uint8_t>(eighths);
    p[a].nextLink = static_cast<uint8_t>(next + 1);
  }
};

TEST(PatternShape, LengthsAndLinksIncludingValuesTheEditorNeverWrites) {
  PatternRecord r{};
  struct Case {
    uint8_t kind, count, link;
    int length, next;
  } cases[] = {
      {0, 8, 0, 576, -1},  {1, 12, 0, 576, -1}, {1, 6, 3, 288, 2},  {0, 12, 16, 576, 15},
      {0, 3, 1, 216, 0},   {1, 1, 0, 48, -1},
      {0, 0, 0, 72, -1},     // no steps: one step
      {7, 2, 17, 144, -1},   // unknown kind: eighths; a link past P: none
      {255, 255, 255, 576, -1},
  };
  for (const Case& c : cases) {
    r.stepKind = c.kind;
    r.stepCount = c.count;
    r.nextLink = c.link;
    EXPECT_EQ(gate::patternLength(r), c.length) << int(c.kind) << " " << int(c.count);
    EXPECT_EQ(gate::nextPattern(r), c.next) << int(c.link);
  }
}

TEST(ChainResolution, ChainWithUnlinkedTailRepeatsTheTail) {
  Patterns ps;
  ps.set(0, 8, 1);   // A (576) -> B
  ps.set(1, 4, -1);  // B (288), no link
  struct Case {
    double rel;
    int pattern;
    double pos;
  } cases[] = {{0, 0, 0}, {575, 0, 575}, {576, 1, 0}, {863, 1, 287}, {864, 1, 0},
               {1000, 1, 136}, {576 + 288 * 10 + 5, 1, 5}};
  for (const Case& c : cases) {
    gate::ChainPosition at = gate::resolveChain(ps.p, 0, c.rel);
    EXPECT_EQ(at.pattern, c.pattern) << c.rel;
    EXPECT_DOUBLE_EQ(at.pos, c.pos) << c.rel;
  }
  // Linked back to A, the whole chain repeats.
  ps.set(1, 4, 0);
  gate::ChainPosition at = gate::resolveChain(ps.p, 0, 864);
  EXPECT_EQ(at.pattern, 0);
  EXPECT_DOUBLE_EQ(at.pos, 0);
}

TEST(ChainResolution, LoopBackIntoTheMiddleOfTheChain) {
  // A -> B -> C -> B, each 144 ticks: A, B, C, B, C, ...
  Patterns ps;
  ps.set(0, 2, 1);
  ps.set(1, 2, 2);
  ps.set(2, 2, 1);
  const int expected[] = {0, 1, 2, 1, 2, 1, 2};
  for (int i = 0; i < 7; ++i) {
    gate::ChainPosition at = gate::resolveChain(ps.p, 0, i * 144 + 10);
    EXPECT_EQ(at.pattern, expected[i]) << i;
    EXPECT_DOUBLE_EQ(at.pos, 10) << i;
  }
  // Before the chain's time line begins, the first pattern is read backwards from its end.
  gate::ChainPosition before = gate::resolveChain(ps.p, 0, -10);
  EXPECT_EQ(before.pattern, 0);
  EXPECT_DOUBLE_EQ(before.pos, 134);
}

TEST(ChainResolution, UnlinkedAndSelfLinkedPatternsRepeatAlone) {
  Patterns ps;
  ps.set(3, 3, -1);  // D, 216 ticks
  ps.set(4, 3, 4);   // E, 216 ticks, follows itself
  for (int p : {3, 4}) {
    for (double rel : {-1.0, 0.0, 215.5, 216.0, 1000.0}) {
      gate::ChainPosition at = gate::resolveChain(ps.p, p, rel);
      EXPECT_EQ(at.pattern, p);
      EXPECT_DOUBLE_EQ(at.pos, gate::wrapMod(rel, 216)) << rel;
    }
  }
  // A chain start outside the sixteen patterns and a position that is not a number stay inside.
  gate::ChainPosition odd = gate::resolveChain(ps.p, 99, std::nan(""));
  EXPECT_EQ(odd.pattern, 15);
}

TEST(SwingMapping, StraightReadsTheTickAndExtremesMoveTheMiddle) {
  const SwingMap straight = gate::makeSwingMap(0.5f, 144);
  for (double pos = 0; pos < 576; pos += 0.37) EXPECT_EQ(gate::swingIndex(straight, pos), int(pos));
  const SwingMap straightEighths = gate::makeSwingMap(0.5f, 72);
  for (double pos = 0; pos < 576; pos += 0.37)
    EXPECT_EQ(gate::swingIndex(straightEighths, pos), int(pos));

  // SwingAmt 1.0 (s = 0.9) over quarters: the off-beat's value 72 arrives at 104 instead of 72.
  const SwingMap late = gate::makeSwingMap(0.9f, 144);
  EXPECT_EQ(gate::swingIndex(late, 72), 14);
  EXPECT_LT(gate::swingIndex(late, 103.9), 72);
  EXPECT_EQ(gate::swingIndex(late, 104), 72);
  // SwingAmt 0 (s = 0.1): the middle comes early.
  const SwingMap early = gate::makeSwingMap(0.1f, 144);
  EXPECT_EQ(gate::swingIndex(early, 72), 129);
  // Every map stays inside the lane, at its end too, and outside positions read index 0.
  for (const SwingMap* map : {&late, &early, &straight}) {
    EXPECT_EQ(gate::swingIndex(*map, 575.999), 575);
    EXPECT_EQ(gate::swingIndex(*map, 5000), 575);
    EXPECT_EQ(gate::swingIndex(*map, -3), 0);
    EXPECT_EQ(gate::swingIndex(*map, std::nan("")), 0);
  }
  // An amount that is not a number plays straight.
  const SwingMap bad = gate::makeSwingMap(std::numeric_limits<float>::quiet_NaN(), 144);
  EXPECT_EQ(gate::swingIndex(bad, 72), 72);
}

// The shortcut for straight maps reads what the full mapping reads, right at and around every
// whole tick too, where the mapping's roundings decide.
TEST(SwingMapping, StraightShortcutAgreesWithTheMapping) {
  const double offsets[] = {0.0, 1e-15, -1e-15, 1e-13, -1e-13, 1e-10, -1e-10, 1e-9, -1e-9,
                            2e-9, -2e-9, 0.25, 0.5, 0.999999};
  for (int unit : {72, 144}) {
    const SwingMap map = gate::makeSwingMap(0.5f, unit);
    ASSERT_TRUE(gate::isStraight(map));
    for (int tick = 0; tick <= kLaneTicks; ++tick)
      for (double offset : offsets) {
        const double pos = tick + offset;
        ASSERT_EQ(gate::laneIndex(map, true, pos), gate::swingIndex(map, pos))
            << unit << " " << pos;
      }
    for (double pos : {-1.0, 575.5, 600.0, std::nan("")})
      EXPECT_EQ(gate::laneIndex(map, true, pos), gate::swingIndex(map, pos)) << pos;
  }
  EXPECT_FALSE(gate::isStraight(gate::makeSwingMap(0.62f, 144)));
}

TEST(SwingMapping, NewSettingsWaitForTheNextUnitBoundary) {
  const SwingMap quarters = gate::makeSwingMap(0.5f, 144);
  const SwingMap eighths = gate::makeSwingMap(0.5f, 72);
  EXPECT_EQ(gate::swingBoundary(100, quarters, 576), 144);
  EXPECT_EQ(gate::swingBoundary(0, quarters, 576), 0);
  EXPECT_EQ(gate::swingBoundary(144, quarters, 576), 144);
  EXPECT_EQ(gate::swingBoundary(500, quarters, 576), 0);  // wraps with the pattern
  EXPECT_EQ(gate::swingBoundary(100, eighths, 576), 144);
  EXPECT_EQ(gate::swingBoundary(73, eighths, 216), 144);
  EXPECT_EQ(gate::swingBoundary(150, quarters, 216), 72);  // 288 rem 216
}

// The comparison-only test may say "not sure" anywhere, but where it says sure the index must
// be the one laneIndex reads, also right beside whole ticks and at the lane's ends.
TEST(SwingMapping, SureStraightIndexNeverDisagreesWithTheMapping) {
  const SwingMap map = gate::makeSwingMap(0.5f, 144);
  const double offsets[] = {0.0, 1e-12, 1e-9, 1.9e-9, 2e-9, 2.1e-9, 3e-9, 0.5, 1 - 3e-9,
                            1 - 2.1e-9, 1 - 2e-9, 1 - 1.9e-9, 1 - 1e-9, 1 - 1e-12};
  int sure = 0;
  for (int tick = -1; tick <= kLaneTicks; ++tick)
    for (double offset : offsets)
      for (int n = tick - 1; n <= tick + 1; ++n) {
        const double pos = tick + offset;
        if (!gate::surelyStraightIndex(pos, n)) continue;
        ++sure;
        ASSERT_EQ(gate::laneIndex(map, true, pos), n) << pos;
      }
  EXPECT_GT(sure, 4 * (kLaneTicks - 1));  // most positions inside a tick are decided
  EXPECT_FALSE(gate::surelyStraightIndex(575.5, 575));  // the last tick takes the mapping
  EXPECT_FALSE(gate::surelyStraightIndex(std::nan(""), 3));
}

// The smoother's decay table: frame k of a run lies at value + distance * a^(k + 1); powers too
// small to matter are 0 rather than denormal.
TEST(Smoothing, PowerTableFollowsTheDecayAndEndsInZeros) {
  const float c = gate::smoothingCoefficient(0.002, 48000);
  std::vector<float> powers(20000);
  gate::fillEnvelopePowers(powers.data(), static_cast<int>(powers.size()), c);
  const double a = 1.0f - c;
  for (int k : {0, 1, 2, 95, 500})
    EXPECT_NEAR(powers[k], std::pow(a, k + 1), 1e-6 * std::pow(a, k + 1)) << k;
  for (size_t k = 1; k < powers.size(); ++k) ASSERT_LE(powers[k], powers[k - 1]);
  for (float p : powers) ASSERT_TRUE(p == 0 || p >= 1e-30f);
  EXPECT_EQ(powers.back(), 0.0f);
}

TEST(Smoothing, StepSettlesTo999PermilleAfterTwoMilliseconds) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    const float c = gate::smoothingCoefficient(0.002, rate);
    float e = 0;
    const int frames = static_cast<int>(0.002 * rate + 0.5);
    for (int i = 0; i < frames; ++i) e += (1.0f - e) * c;
    EXPECT_NEAR(e, 0.999f, 2e-4f) << rate;
  }
}

TEST(SubBlocks, TwoAndAHalfMillisecondsKeptWithinOneFrameAndTheBuffer) {
  EXPECT_EQ(gate::subBlockFrames(48000, 65536), 120);
  EXPECT_EQ(gate::subBlockFrames(44100, 65536), 110);
  EXPECT_EQ(gate::subBlockFrames(200, 65536), 1);
  EXPECT_EQ(gate::subBlockFrames(100, 65536), 1);  // would be 0
  EXPECT_EQ(gate::subBlockFrames(1, 65536), 1);
  EXPECT_EQ(gate::subBlockFrames(1e9, 65536), 65536);  // would pass the envelope buffer
}

TEST(LaneValues, NotFiniteReadsClosedOthersAsStored) {
  EXPECT_EQ(gate::laneValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(gate::laneValue(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(gate::laneValue(-std::numeric_limits<float>::infinity()), 0.0f);
  for (float v : {0.0f, 0.25f, 1.0f, 1.5f, -0.5f}) EXPECT_EQ(gate::laneValue(v), v);
  EXPECT_EQ(gate::laneValue(3e38f), gate::kLaneLimit);
}

}  // namespace

namespace {

// The run solver against frame-by-frame stepping over many maps, starts and increments.
TEST(RunSolver, FirstFrameOfAnIndexChangeOrAThresholdMatchesSteppingThroughTheFrames) {
  uint32_t seed = 12345;
  auto uniform = [&](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (seed >> 8) / 16777216.0;
  };
  const float amounts[] = {0.1f, 0.3f, 0.5f, 0.62f, 0.9f};
  const double incs[] = {0.0, 0.003, 0.006, 0.0065306122, 0.1, 0.9, 2.88, 7.5};
  for (float amount : amounts) {
    for (int unit : {72, 144}) {
      const SwingMap map = gate::makeSwingMap(amount, unit);
      for (double inc : incs) {
        for (int trial = 0; trial < 60; ++trial) {
          const double origin = trial < 4 ? trial * 36.0 : uniform(0, 570);
          // Runs taken up after frames of the same origin, as inside a sub-block.
          const int from = trial % 5 == 4 ? trial : 0;
          auto at = [&](int k) { return gate::advancedBy(origin, inc, from + k); };
          const double start = at(0);
          const int limit = trial % 3 == 0 ? 1 + trial : 2048;
          const int index = gate::swingIndex(map, start);
          int expected = limit + 1;
          for (int k = 1; k <= limit; ++k)
            if (gate::swingIndex(map, at(k)) != index) {
              expected = k;
              break;
            }
          ASSERT_EQ(gate::framesUntilIndexChange(map, origin, inc, index, limit, from), expected)
              << amount << " " << unit << " " << inc << " " << start << " " << limit;

          const double x = trial % 2 ? std::floor(start) + 1 + trial : start + uniform(-1, 40);
          int reached = limit + 1;
          for (int k = 1; k <= limit; ++k)
            if (at(k) >= x) {
              reached = k;
              break;
            }
          ASSERT_EQ(gate::framesUntilReached(origin, inc, x, limit, from), reached)
              << inc << " " << start << " " << x << " " << limit;
        }
      }
    }
  }
}

}  // namespace

namespace {

TEST(WrapMod, MatchesTheFloatingRemainderBitForBit) {
  uint32_t seed = 99;
  auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
  const double ys[] = {48, 72, 216, 288, 576, 9216, 216.5, 1e-3};
  for (double y : ys) {
    for (int i = 0; i < 20000; ++i) {
      const double scale = std::ldexp(1.0, static_cast<int>(next() % 44));  // up to 2^43
      const double x = (static_cast<double>(next()) / 4294967296.0 - 0.1) * scale;
      double expected = std::fmod(x, y);
      if (expected < 0) expected += y;
      const double got = gate::wrapMod(x, y);
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << x << " mod " << y;
    }
  }
}

// The remainder found from a guessed count of passes equals wrapMod bit for bit, whether the
// guess is right, one short (the next pass has begun), far off, negative or not a number, and
// the count it leaves is right for the next call.
TEST(WrapMod, FromAGuessedCountGivesTheSameRemainder) {
  uint32_t seed = 7;
  auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
  const double ys[] = {48, 72, 216, 576, 216.5, 1e-3};
  for (double y : ys) {
    for (int i = 0; i < 20000; ++i) {
      const double scale = std::ldexp(1.0, static_cast<int>(next() % 44));
      const double x = (static_cast<double>(next()) / 4294967296.0 - 0.1) * scale;
      const double passes = std::floor(x / y);
      const double guesses[] = {passes,     passes - 1, passes + 1, passes - 5, 0, -3,
                                std::nan(""), 1e300};
      const double expected = gate::wrapMod(x, y);
      for (double guess : guesses) {
        double quotient = guess;
        const double got = gate::wrapModFrom(x, y, quotient);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << x << " mod " << y << " " << guess;
        // The count left behind finds the same remainder again at once.
        double again = quotient;
        ASSERT_EQ(gate::wrapModFrom(x, y, again), expected);
        // The same for a pattern length given as a whole number.
        if (y == std::floor(y) && y >= 1) {
          double byLength = guess;
          const double fromLength = gate::wrapModFromLength(x, static_cast<int>(y), byLength);
          ASSERT_EQ(std::memcmp(&fromLength, &expected, sizeof fromLength), 0) << x << " " << y;
          ASSERT_EQ(byLength, quotient);
        }
      }
    }
  }
}

}  // namespace
