// The gate envelope's building blocks: the tick time base, pattern lengths and links, chain
// resolution, the swing mapping and its boundary, and the smoothing coefficients. Pure functions
// over the pattern records, so that the processing code and its tests share one definition.
#pragma once

#include <cmath>
#include <cstdint>

#include "plugin/program_record.h"
#include "plugin/shared_value.h"
#include "plugin/swing_map.h"

namespace gate {

constexpr int kEighthTicks = kTicksPerQuarter / 2;
constexpr int kTripletTicks = 48;
// Lane values beyond this magnitude are pinned to it: far beyond any gain a pattern means, and
// small enough that gain times any audio sample stays finite.
constexpr float kLaneLimit = 1e6f;

// Ticks per step: 48 for eighth-note triplets (stepKind 1), 72 for every other stepKind.
inline int stepTicks(const PatternRecord& pattern) {
  return shared::load(pattern.stepKind) == 1 ? kTripletTicks : kEighthTicks;
}

// L(p) = min(step ticks * stepCount, 576); a stepCount of 0 counts as one step, so that no
// pattern is empty.
inline int patternLength(const PatternRecord& pattern) {
  const int count = shared::load(pattern.stepCount);
  const int steps = count == 0 ? 1 : count;
  const int length = stepTicks(pattern) * steps;
  return length < kLaneTicks ? length : kLaneTicks;
}

// The pattern that follows p, or -1 for none (nextLink 0, or a link beyond the sixteen patterns).
inline int nextPattern(const PatternRecord& pattern) {
  const int link = shared::load(pattern.nextLink);
  return (link >= 1 && link <= kNumPatterns) ? link - 1 : -1;
}

// Pins an index to the sixteen patterns.
inline int clampPattern(int p) { return p < 0 ? 0 : (p >= kNumPatterns ? kNumPatterns - 1 : p); }

// x mod y: the floating remainder with the sign of x, plus y when it is negative.
inline double wrapMod(double x, double y) {
  // The remainder is exact, so a position already inside [0, y) is its own remainder.
  if (x >= 0 && x < y) return x;
  // For a whole y (pattern and loop lengths) and x up to 2^40 the quotient times y is exact and
  // so is x minus it: the same result as fmod, without its bit-by-bit loop.
  if (x > 0 && x < 1099511627776.0 && y >= 1 && y < 1e15 &&
      y == static_cast<double>(static_cast<int64_t>(y))) {
    const double q = static_cast<double>(static_cast<int64_t>(x / y));
    double r = x - q * y;
    if (r < 0) r += y;
    return r;
  }
  double r = std::fmod(x, y);
  return r < 0 ? r + y : r;
}

// The remainder of x (0 < x < 2^40) by a whole y >= 1 from the count guess or the next count,
// when one of them leaves it inside [0, y): x - q * y is then exact (x is a multiple of its own
// unit in the last place, which is at most 1, and q * y a whole number, or, past 2^53, so far
// above x that the difference is negative however it rounds). The guess becomes that count.
inline bool remainderFromGuess(double x, double y, double& quotient, double& remainder) {
  if (!(x > 0 && x < 1099511627776.0 && quotient >= 0 && quotient < 1099511627776.0))
    return false;
  remainder = x - quotient * y;
  if (remainder >= 0 && remainder < y) return true;
  remainder = x - (quotient + 1) * y;
  if (!(remainder >= 0 && remainder < y)) return false;
  quotient += 1;
  return true;
}

// wrapMod(x, y) for a whole y, found from a guess at the number of whole y in x (the count of
// the previous call, say) without dividing; quotient is updated to the count that fits. The
// remainder of a whole y is exact, so any count that leaves it inside [0, y) gives the same
// value as wrapMod; a guess that is neither right nor one too small falls back to wrapMod.
inline double wrapModFrom(double x, double y, double& quotient) {
  if (x >= 0 && x < y) {
    quotient = 0;
    return x;
  }
  double r;
  if (y >= 1 && y < 1e15 && y == static_cast<double>(static_cast<int64_t>(y)) &&
      remainderFromGuess(x, y, quotient, r))
    return r;
  r = wrapMod(x, y);
  const double q = std::floor((x - r) / y + 0.5);
  quotient = q >= 0 && q < 1099511627776.0 ? q : 0;
  return r;
}

// wrapModFrom(x, length, quotient) for a pattern length, a whole number by its type.
inline double wrapModFromLength(double x, int length, double& quotient) {
  const double y = length;
  if (x >= 0 && x < y) {
    quotient = 0;
    return x;
  }
  double r;
  if (length >= 1 && remainderFromGuess(x, y, quotient, r)) return r;
  return wrapModFrom(x, y, quotient);
}

// trunc(x) toward zero as a 32-bit integer, saturating at the range ends; NaN gives 0. Song
// positions come from the host and may be anywhere.
inline int32_t truncToInt32(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// The lane value the envelope follows for a stored value: a value that is not finite (a damaged
// bank) reads as 0, the gate closed.
inline float laneValue(float stored) {
  if (std::fabs(stored) <= kLaneLimit) return stored;  // the usual case, one test
  if (!std::isfinite(stored)) return 0.0f;
  return stored > kLaneLimit ? kLaneLimit : (stored < -kLaneLimit ? -kLaneLimit : stored);
}

// Where the chain that starts at chainStart is, rel ticks after its time line began.
struct ChainPosition {
  int pattern;  // the playing member of the chain
  double pos;   // the position inside it, in ticks
};
ChainPosition resolveChain(const PatternRecord* patterns, int chainStart, double rel);

// G * U + m * U of the swing mapping at position pos, before it is cut to a whole index.
inline double swingIndexValue(const SwingMap& map, double pos) {
  const double F = pos * map.invUnit;
  const double G = static_cast<double>(static_cast<int64_t>(F));
  const double f = F - G;
  const double m = f < 0.5 ? f * map.firstHalfRate : (f - 0.5) * map.secondHalfRate + map.offset;
  return G * map.unitTicks + m * map.unitTicks;
}

// The lane index read at position pos inside a pattern, through the map; always 0..575.
inline int swingIndex(const SwingMap& map, double pos) {
  // Positions outside any pattern (only reachable with absurd host values) read index 0.
  if (!(pos >= 0.0 && pos < 1e9)) return 0;
  const double index = swingIndexValue(map, pos);
  if (!(index >= 0.0)) return 0;
  if (index >= kLaneTicks - 1) return kLaneTicks - 1;
  return static_cast<int>(index);
}

// Whether the map reads straight (K0 0.5, K1 = K2 = 1) on a unit of 72 or 144 ticks.
inline bool isStraight(const SwingMap& map) {
  return map.offset == 0.5 && map.firstHalfRate == 1.0 && map.secondHalfRate == 1.0 &&
         ((map.unitTicks == kTicksPerQuarter && map.invUnit == 1.0 / kTicksPerQuarter) ||
          (map.unitTicks == kEighthTicks && map.invUnit == 1.0 / kEighthTicks));
}

// swingIndex(map, pos), with straight = isStraight(map). A straight map gives m = f, so the
// index is trunc(G * U + fl(f * U)), which lies within 3e-13 of pos for positions below 576
// (a few roundings of that size): away from whole ticks it is trunc(pos). Only positions within
// about 1e-9 of a whole tick take the full mapping (where exactly that margin lies does not
// matter: both ways give the same index well inside it). The two truncations do not wait for
// each other, which keeps the index close behind the position.
// How near a whole tick a position must lie for laneIndex on a straight map to take the full
// mapping, and how far inside a tick a position must lie for surelyStraightIndex to vouch for
// its index: the second is twice the first, so that a position it vouches for never takes the
// full mapping.
constexpr double kNearWholeTick = 1e-9;
constexpr double kSurelyInsideTick = 2 * kNearWholeTick;

inline int laneIndex(const SwingMap& map, bool straight, double pos) {
  if (straight && pos >= 0.0 && pos < kLaneTicks - 1) {
    const int below = static_cast<int>(pos - kNearWholeTick),
              above = static_cast<int>(pos + kNearWholeTick);
    if (below == above) return below;
  }
  return swingIndex(map, pos);
}

// Whether laneIndex on a straight map reads index n at pos, decided without the mapping: true
// when pos lies at least kSurelyInsideTick inside [n, n + 1) (then no whole tick is near enough
// for the full mapping to be taken, and the index is trunc(pos)). False says nothing either way.
inline bool surelyStraightIndex(double pos, int n) {
  return n >= 0 && n < kLaneTicks - 1 && pos >= n + kSurelyInsideTick &&
         pos < n + 1 - kSurelyInsideTick;
}

// The position k frames after origin: origin + k * inc, one rounding however far. Positions
// inside a sub-block are taken from the last place where they were set (the sub-block's start,
// or the frame after a pattern end, loop end or switch), so that where a lane index changes on
// the way does not move them.
inline double advancedBy(double origin, double inc, int k) {
  return origin + static_cast<double>(k) * inc;
}

// The first k in 1..limit at which advancedBy(origin, inc, from + k) is at least x; limit + 1
// when there is none.
int framesUntilReachedWithin(double origin, double inc, double x, int limit, int from = 0);
inline int framesUntilReached(double origin, double inc, double x, int limit, int from = 0) {
  // Most runs end at the sub-block's end: x is not reached within them.
  if (limit >= 1 && !(advancedBy(origin, inc, from + limit) >= x) &&
      !(advancedBy(origin, inc, from + 1) >= x))
    return limit + 1;
  return framesUntilReachedWithin(origin, inc, x, limit, from);
}

// The first k in 1..limit at which the lane index read at advancedBy(origin, inc, from + k)
// differs from index; limit + 1 when there is none. The positions over the range must lie
// inside one pass of the pattern (the index only grows with the position there).
// framesUntilIndexChangeWithin answers the same when the index at limit (>= 1) is known to
// differ.
// straight is isStraight(map).
int framesUntilIndexChangeWithin(const SwingMap& map, bool straight, double origin, double inc,
                                 int index, int limit, int from = 0);
inline int framesUntilIndexChange(const SwingMap& map, bool straight, double origin, double inc,
                                  int index, int limit, int from = 0) {
  if (limit < 1) return limit + 1;
  // The index only grows: unchanged at the run's last position means unchanged throughout.
  if (laneIndex(map, straight, advancedBy(origin, inc, from + limit)) == index) return limit + 1;
  return framesUntilIndexChangeWithin(map, straight, origin, inc, index, limit, from);
}
inline int framesUntilIndexChange(const SwingMap& map, double origin, double inc, int index,
                                  int limit, int from = 0) {
  return framesUntilIndexChange(map, isStraight(map), origin, inc, index, limit, from);
}

// The map that plays the first (1 - s) of every unit's lane values in the unit's first half:
// K0 = 1 - s, K1 = 2 K0, K2 = 2 - K1. unitTicks is 72 or 144 (anything else counts as 144); an
// amount that is not finite plays straight, one outside 0..1 is pinned to the range.
SwingMap makeSwingMap(float amount, int unitTicks);

// The tick inside a pattern of the given length at which a pending swing change takes effect:
// the next multiple of the map's unit at or after trunc(pos), wrapped to the pattern.
int swingBoundary(double pos, const SwingMap& map, int length);

// 1 - 0.001^(1 / (seconds * rate)): a one-pole smoother that leaves 0.1 % of a step after the
// given time.
float smoothingCoefficient(double seconds, double rate);

// powers[k] = (1 - coeff)^(k + 1) for k in 0..count-1: frame k of a run of the smoother
// env += (value - env) * coeff lies at value + (env - value) * powers[k]. Powers below 1e-30
// are 0 (they could only make denormal products).
void fillEnvelopePowers(float* powers, int count, float coeff);

// Frames of one sub-block of 2.5 ms: trunc(rate * 0.0025 + 0.5), kept within 1..maxFrames (rates
// below 200 Hz would give 0 and never advance).
int subBlockFrames(double rate, int maxFrames);

}  // namespace gate
