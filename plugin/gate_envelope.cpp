// Chain resolution, swing maps and the smoothing constants of the gate envelope.
#include "plugin/gate_envelope.h"

namespace gate {

ChainPosition resolveChain(const PatternRecord* patterns, int chainStart, double rel) {
  chainStart = clampPattern(chainStart);
  // A pattern without a link repeats alone (the walk below gives the same).
  if (nextPattern(patterns[chainStart]) < 0)
    return {chainStart, wrapMod(rel, patternLength(patterns[chainStart]))};

  // Walk the chain once: each member's start offset, until a pattern without a link or the
  // first step back onto a member already met. That pattern starts the part that repeats.
  double offset[kNumPatterns];
  bool visited[kNumPatterns] = {};
  double total = 0;
  int p = chainStart;
  int repeatFrom = chainStart;
  for (;;) {
    visited[p] = true;
    offset[p] = total;
    total += patternLength(patterns[p]);
    const int next = nextPattern(patterns[p]);
    if (next < 0) {
      repeatFrom = p;
      break;
    }
    if (visited[next]) {
      repeatFrom = next;
      break;
    }
    p = next;
  }
  const double loopStart = offset[repeatFrom];
  const double loopLen = total - loopStart;

  double pos;
  if (loopStart == 0)
    pos = wrapMod(rel, loopLen);
  else if (rel < 0)
    pos = wrapMod(rel, patternLength(patterns[chainStart]));
  else if (rel < loopStart)
    pos = rel;
  else
    pos = loopStart + wrapMod(rel - loopStart, loopLen);

  // Walk again to the member that holds pos. Each member is at least one step long and pos lies
  // within one pass of the chain, so two passes always end the walk; the bound only guards
  // against positions that are not numbers.
  double acc = 0;
  p = chainStart;
  for (int steps = 0; steps < 2 * kNumPatterns; ++steps) {
    const int length = patternLength(patterns[p]);
    const int next = nextPattern(patterns[p]);
    if (!(acc + length <= pos) || next < 0) break;
    acc += length;
    p = next;
  }
  return {p, pos - acc};
}

int framesUntilReachedWithin(double origin, double inc, double x, int limit, int from) {
  auto at = [&](int k) { return advancedBy(origin, inc, from + k); };
  if (limit < 1) return limit + 1;
  if (at(1) >= x) return 1;
  if (!(inc > 0) || !(at(limit) >= x)) return limit + 1;
  // Reached within (1, limit]: start from the quotient and settle the rounding.
  const double guess = std::ceil((x - at(0)) / inc);
  int k = guess < 2 ? 2 : (guess > limit ? limit : static_cast<int>(guess));
  while (k > 2 && at(k - 1) >= x) --k;
  while (at(k) < x) ++k;
  return k;
}

int framesUntilIndexChangeWithin(const SwingMap& map, bool straight, double origin, double inc,
                                 int index, int limit, int from) {
  // Position 0 frames on is the run's start, whose index is index; the index only grows with
  // the position, so the answer is the one k at which it has changed and at k - 1 it had not.
  // The caller has found it changed at limit.
  auto changedAt = [&](int k) {
    return laneIndex(map, straight, advancedBy(origin, inc, from + k)) != index;
  };
  if (limit <= 1) return 1;
  const double start = advancedBy(origin, inc, from);

  // First guess: the frame at which the index would reach index + 1, the index growing by the
  // map's rate in the half unit (K1 or K2) per tick; the exact index at the guess and its
  // neighbour decides, and bisection covers the rest.
  double frames = 0;  // the guess before rounding up; 0 when there is none
  if (straight && start >= 0 && start < kLaneTicks && inc > 0) {
    // A straight map's index follows the position itself.
    frames = (index + 1 - start) / inc;
  } else if (start >= 0 && start < 1e9 && inc > 0) {
    const double F = start * map.invUnit;
    const double half = F - static_cast<double>(static_cast<int64_t>(F)) < 0.5
                            ? map.firstHalfRate
                            : map.secondHalfRate;
    frames = (index + 1 - swingIndexValue(map, start)) / (half * inc);
  }
  int guess = limit;
  if (frames > 0 && frames < limit) {
    guess = static_cast<int>(frames);  // rounded up below, without the library's ceil
    if (guess < frames) ++guess;
  }
  int lo, hi;  // unchanged at lo (0 is the run's start), changed at hi
  if (changedAt(guess)) {
    if (guess == 1 || !changedAt(guess - 1)) return guess;
    lo = 0;
    hi = guess - 1;
  } else {
    // guess < limit here, as the index has changed at limit.
    if (changedAt(guess + 1)) return guess + 1;
    lo = guess + 1;
    hi = limit;
  }
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (changedAt(mid))
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

SwingMap makeSwingMap(float amount, int unitTicks) {
  // The parameters give 0.1..0.9; within 0..1 the index never runs backwards inside a unit.
  if (!std::isfinite(amount)) amount = 0.5f;
  amount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
  SwingMap map;
  map.offset = 1.0 - amount;
  map.firstHalfRate = 2.0 * map.offset;
  map.secondHalfRate = 2.0 - map.firstHalfRate;
  map.unitTicks = unitTicks == kEighthTicks ? kEighthTicks : kTicksPerQuarter;
  map.invUnit = 1.0 / map.unitTicks;
  return map;
}

int swingBoundary(double pos, const SwingMap& map, int length) {
  int32_t t = truncToInt32(pos);
  if (t < 0) t = 0;
  if (t > kLaneTicks) t = kLaneTicks;  // positions stay inside a pattern; keeps the sum in range
  int u = static_cast<int>(map.unitTicks);
  if (u < 1) u = 1;
  if (length < 1) length = 1;
  return (((t + u - 1) / u) * u) % length;
}

float smoothingCoefficient(double seconds, double rate) {
  return static_cast<float>(1.0 - std::pow(0.001, 1.0 / (seconds * rate)));
}

void fillEnvelopePowers(float* powers, int count, float coeff) {
  const double a = 1.0f - coeff;  // the factor the envelope's own arithmetic used
  double power = 1.0;
  for (int k = 0; k < count; ++k) {
    power *= a;
    if (!(power >= 1e-30)) power = 0;
    powers[k] = static_cast<float>(power);
  }
}

int subBlockFrames(double rate, int maxFrames) {
  const double frames = rate * 0.0025 + 0.5;
  if (!(frames >= 1.0)) return 1;
  if (frames >= maxFrames) return maxFrames;
  return static_cast<int>(frames);
}

}  // namespace gate
