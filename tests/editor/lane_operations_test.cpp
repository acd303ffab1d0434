// The lane operations on lane 0: the columns each one changes, the clipboard, the generator's
// sequence and the random patterns it gives from its known seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "editor/lane_operations.h"
#include "tests/editor/lane_view_rig.h"

using namespace editor;
using tm1test::setDefaultPatterns;

namespace {

PatternRecord makePattern(int stepKind, int stepCount, int subdivisions,
                          const std::function<float(int)>& values = nullptr) {
  PatternRecord p{};
  p.stepKind = static_cast<uint8_t>(stepKind);
  p.stepCount = static_cast<uint8_t>(stepCount);
  p.subdivisions = static_cast<uint8_t>(subdivisions);
  if (values)
    for (int c = 0; c < kLaneTicks; ++c) p.lanes[0][c] = values(c);
  return p;
}

std::vector<float> gate(const PatternRecord& p) {
  return std::vector<float>(p.lanes[0], p.lanes[0] + kLaneTicks);
}

float distinct(int c) { return static_cast<float>(c + 1) / 1024.f; }

bool apply(int number, PatternRecord& p) {
  LaneClipboard clipboard;
  PseudoRandom random(1);
  return applyLaneOperation(number, p, clipboard, random);
}

TEST(PseudoRandom, SequenceFromSeedOne) {
  PseudoRandom r(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int e : expected) EXPECT_EQ(r.next(), e);
  // The process-wide generator is a separate one.
  EXPECT_NE(&processRandom(), &r);
}

// Copy takes all 576 columns; paste gives them to another pattern; paste before any copy does
// nothing. Lanes 1 and 2 are never touched.
TEST(LaneOperations, CopyAndPaste) {
  std::vector<PatternRecord> patterns(kNumPatterns);
  setDefaultPatterns(patterns.data());
  for (int c = 0; c < kLaneTicks; ++c) patterns[0].lanes[0][c] = distinct(c);
  patterns[3].stepCount = 2;  // a shorter pattern takes all 576 just the same
  patterns[3].lanes[1][5] = 0.5f;
  LaneClipboard clipboard;
  PseudoRandom random(1);

  const std::vector<float> empty = gate(patterns[3]);
  EXPECT_FALSE(applyLaneOperation(kPasteLane, patterns[3], clipboard, random));
  EXPECT_EQ(gate(patterns[3]), empty);

  EXPECT_FALSE(applyLaneOperation(kCopyLane, patterns[0], clipboard, random));
  EXPECT_TRUE(clipboard.valid);
  patterns[0].lanes[0][7] = 0.f;  // the clipboard is a copy
  EXPECT_TRUE(applyLaneOperation(kPasteLane, patterns[3], clipboard, random));
  for (int c = 0; c < kLaneTicks; ++c) ASSERT_EQ(patterns[3].lanes[0][c], distinct(c)) << c;
  EXPECT_EQ(patterns[3].lanes[1][5], 0.5f);
}

// The operations that rewrite the pattern's own columns, each against what it must give.
TEST(LaneOperations, DeterministicOperations) {
  using Lane = std::vector<float>;
  const struct {
    const char* name;
    int number;
    int stepKind, stepCount, subdivisions;
    std::function<float(int)> input;
    std::function<float(const Lane& in, int c)> expected;
  } cases[] = {
      {"invert of a closed lane of length 384", kInvertLane, 1, 8, 0, [](int) { return 0.f; },
       [](const Lane&, int c) { return c < 384 ? 1.f : 0.f; }},
      {"decaying hold of 1, 0, 0, 0", kDecayingHold, 0, 8, 1,
       [](int c) { return c == 0 ? 1.f : 0.f; },
       [](const Lane&, int c) {
         float m = 1.f;
         for (int i = 0; i < c; ++i) m *= 0.9f;
         return m;
       }},
      {"decaying hold keeps what rises above it, up to the length", kDecayingHold, 0, 2, 1,
       [](int c) { return c == 0 ? 1.f : (c == 3 || c == 200) ? 0.8f : 0.f; },
       [](const Lane&, int c) {
         if (c >= 144) return c == 200 ? 0.8f : 0.f;
         float m = c >= 3 ? 0.8f : 1.f;
         for (int i = c >= 3 ? 3 : 0; i < c; ++i) m *= 0.9f;
         return m;
       }},
      {"smooth of a single 1 at column 0, wrapping", kSmoothLane, 0, 8, 1,
       [](int c) { return c == 0 ? 1.f : 0.f; },
       [](const Lane&, int c) { return (c <= 2 || c >= 574) ? 0.2f : 0.f; }},
      {"smooth within a length of 96", kSmoothLane, 1, 2, 0,
       [](int c) { return c == 95 ? 1.f : c == 200 ? 1.f : 0.f; },
       [](const Lane&, int c) {
         if (c == 200) return 1.f;
         return (c == 0 || c == 1 || c >= 93) && c < 96 ? 0.2f : 0.f;
       }},
      {"rotate one cell earlier", kRotateEarlier, 0, 8, 1, distinct,
       [](const Lane& in, int c) { return in[(c + 36) % 576]; }},
      {"rotate earlier within a length of 432", kRotateEarlier, 0, 6, 1, distinct,
       [](const Lane& in, int c) { return c < 432 ? in[(c + 36) % 432] : in[c]; }},
      {"rotate earlier, triplet cells of 16", kRotateEarlier, 1, 12, 2, distinct,
       [](const Lane& in, int c) { return in[(c + 16) % 576]; }},
      {"rotate by a cell of the drawn grid when subdivisions exceed it (15 a step: 4 columns)",
       kRotateEarlier, 0, 8, 40, distinct, [](const Lane& in, int c) { return in[(c + 4) % 576]; }},
      {"rotate one cell later", kRotateLater, 0, 6, 1, distinct,
       [](const Lane& in, int c) { return c < 432 ? in[(c + 432 - 36) % 432] : in[c]; }},
      {"reverse within the length", kReverseLane, 1, 5, 0, distinct,
       [](const Lane& in, int c) { return c < 240 ? in[239 - c] : in[c]; }},
      {"normalise a lane whose largest value is 0.5", kNormaliseLane, 0, 4, 1,
       [](int c) { return static_cast<float>(c % 6) * 0.1f; },
       [](const Lane& in, int c) { return in[c] * 2.f; }},
      {"normalise a closed lane: nothing to scale", kNormaliseLane, 0, 8, 1,
       [](int) { return 0.f; }, [](const Lane&, int) { return 0.f; }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PatternRecord p = makePattern(k.stepKind, k.stepCount, k.subdivisions, k.input);
    const Lane in = gate(p);
    EXPECT_TRUE(apply(k.number, p));
    for (int c = 0; c < kLaneTicks; ++c)
      ASSERT_FLOAT_EQ(p.lanes[0][c], k.expected(in, c)) << "column " << c;
  }
}

TEST(LaneOperations, NumbersOutsideTheTableDoNothing) {
  for (int number : {-1, 13, 1000}) {
    PatternRecord p = makePattern(0, 8, 1, distinct);
    const std::vector<float> before = gate(p);
    EXPECT_FALSE(apply(number, p));
    EXPECT_EQ(gate(p), before);
  }
}

// The shuffle lays the cells down in a new order: every cell's values appear exactly once, as a
// whole, and the columns past the shuffled cells keep theirs.
TEST(LaneOperations, ShuffleKeepsTheCells) {
  const struct {
    int stepKind, stepCount, subdivisions;
    int cells, width;  // as the shuffle moves them
  } cases[] = {
      {0, 8, 1, 16, 36},
      {1, 5, 2, 15, 16},
      {0, 6, 0, 6, 72},
      {1, 7, 4, 35, 9},     // trunc(336 / 35) columns a cell
      {0, 12, 14, 128, 3},  // 180 cells: the first 128 of 3 columns move
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.stepKind << "/" << k.stepCount << "/" << k.subdivisions);
    PatternRecord p = makePattern(k.stepKind, k.stepCount, k.subdivisions, distinct);
    const OperationGrid g = operationGrid(p);
    const int cells = std::min(g.cells, kMaxShuffledCells);
    ASSERT_EQ(cells, k.cells);
    ASSERT_EQ(g.cellWidth, k.width);
    EXPECT_TRUE(apply(kShuffleCells, p));
    std::vector<int> seen(static_cast<size_t>(cells), 0);
    bool moved = false;
    for (int to = 0; to < cells; ++to) {
      // distinct(c) gives back c: the cell a block came from is its first value's column / w.
      const int from = static_cast<int>(std::lround(p.lanes[0][to * k.width] * 1024.f)) - 1;
      ASSERT_EQ(from % k.width, 0);
      const int cell = from / k.width;
      ASSERT_LT(cell, cells);
      seen[static_cast<size_t>(cell)]++;
      moved |= cell != to;
      for (int j = 0; j < k.width; ++j)
        ASSERT_EQ(p.lanes[0][to * k.width + j], distinct(from + j));
    }
    for (int n : seen) EXPECT_EQ(n, 1);
    EXPECT_TRUE(moved);
    for (int c = cells * k.width; c < kLaneTicks; ++c) ASSERT_EQ(p.lanes[0][c], distinct(c)) << c;
  }
}

struct Block {
  int start, columns, level;
};

// Random steps from seed 1 on 8 cells of 72 columns: whole cells at the five levels.
TEST(LaneOperations, RandomStepsFromTheKnownSeed) {
  const Block blocks[] = {{0, 72, 0}, {72, 72, 45}, {144, 144, 185}, {288, 144, 115},
                          {432, 144, 115}};
  PatternRecord p = makePattern(0, 8, 0, [](int) { return 0.5f; });
  EXPECT_TRUE(apply(kRandomSteps, p));
  for (const Block& b : blocks)
    for (int c = b.start; c < b.start + b.columns; ++c)
      ASSERT_EQ(p.lanes[0][c], static_cast<float>(b.level) * 0.003921569f) << c;

  // Over many runs of one generator only the five levels appear, each on whole cells.
  PseudoRandom random(1);
  LaneClipboard clipboard;
  std::map<float, int> levels;
  for (int run = 0; run < 200; ++run) {
    applyLaneOperation(kRandomSteps, p, clipboard, random);
    for (int c = 0; c < kLaneTicks; ++c) {
      ASSERT_EQ(p.lanes[0][c], p.lanes[0][c - c % 72]) << c;
      levels[p.lanes[0][c]]++;
    }
  }
  std::vector<float> seen;
  for (const auto& l : levels) seen.push_back(l.first);
  EXPECT_EQ(seen, (std::vector<float>{0.f, 45 * 0.003921569f, 115 * 0.003921569f,
                                      185 * 0.003921569f, 1.f}));
}

// Random decays: the same blocks, each falling to a hundredth of its level over its length.
TEST(LaneOperations, RandomDecaysFromTheKnownSeed) {
  const Block blocks[] = {{0, 72, 0}, {72, 72, 45}, {144, 144, 185}, {288, 144, 115},
                          {432, 144, 115}};
  PatternRecord p = makePattern(0, 8, 0, [](int) { return 0.5f; });
  EXPECT_TRUE(apply(kRandomDecays, p));
  for (const Block& b : blocks) {
    const double g = b.level / 256.0;
    EXPECT_FLOAT_EQ(p.lanes[0][b.start], static_cast<float>(g));
    EXPECT_NEAR(p.lanes[0][b.start + b.columns - 1],
                g * std::pow(0.01, (b.columns - 1.0) / b.columns), 1e-6);
    for (int c = b.start + 1; c < b.start + b.columns; ++c)
      ASSERT_LE(p.lanes[0][c], p.lanes[0][c - 1]);
  }
}

// Random glides: each block starts at a fresh level and glides back, in integer steps, towards
// where the previous block ended; a block of two cells at the last cell stops at the lane's end.
TEST(LaneOperations, RandomGlidesFromTheKnownSeed) {
  const struct {
    int start, first[4];
  } blocks[] = {{0, {0, 0, 0, 0}},         {72, {214, 165, 127, 97}}, {144, {0, 0, 0, 0}},
                {216, {0, 0, 0, 0}},       {288, {124, 109, 96, 85}}, {360, {217, 198, 181, 165}},
                {432, {156, 133, 114, 97}}, {504, {0, 0, 0, 0}}};
  PatternRecord p = makePattern(0, 8, 0, [](int) { return 0.5f; });
  EXPECT_TRUE(apply(kRandomGlides, p));
  for (const auto& b : blocks)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(p.lanes[0][b.start + i], static_cast<float>(b.first[i]) * 0.00390625f)
          << b.start + i;
  for (int c = 0; c < kLaneTicks; ++c) ASSERT_LT(p.lanes[0][c], 1.f) << c;
}

// The random generators draw from the generator given, so the same state gives the same lane,
// and each run advances it.
TEST(LaneOperations, RandomOperationsAdvanceTheGenerator) {
  for (int number : {kShuffleCells, kRandomSteps, kRandomDecays, kRandomGlides}) {
    PatternRecord a = makePattern(0, 8, 1, distinct), b = a;
    PseudoRandom ra(1), rb(1);
    LaneClipboard clipboard;
    applyLaneOperation(number, a, clipboard, ra);
    applyLaneOperation(number, b, clipboard, rb);
    EXPECT_EQ(gate(a), gate(b)) << number;
    EXPECT_EQ(ra.next(), rb.next()) << number;
    PseudoRandom fresh(1);
    EXPECT_NE(ra.next(), fresh.next()) << number;
  }
}

}  // namespace
