// The fast paths of a sub-block: one pass over the frames when the lane is read at one value
// (steadySubBlock, steadyStretch) or at two values one after the other (twoSteadyRuns), with
// the levels settled or moving. Each computes exactly what the general path (general_path.cpp)
// gives: the same operations in the same order on the same values.
//
// Nothing here allocates, waits on anything, or calls the system while audio runs.
#include <cstdint>
#include <cstring>

#include "plugin/gate_engine.h"
#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"
#include "plugin/shared_value.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;

}  // namespace

// ---- The fast paths ----

kernels::MovingLevels GateEngine::followLevels(float mixTarget, float dryTarget, float wetTarget) {
  if (levelRunFrames < 0 || levelRunFrames >= kRebaseFrames || mixTarget != levelRun.mixTarget ||
      dryTarget != levelRun.dryTarget || wetTarget != levelRun.wetTarget) {
    levelRun = {mix, mixTarget, dryGain, dryTarget, wetGain, wetTarget};
    levelRunFrames = 0;
  }
  return levelRun;
}

// What every fast path needs: no swing boundary or switch tick to watch for and positions that
// run forward. Answers whether the three levels are settled (the targets read once: the
// parameter side may change them at any time), with the levels' run in moving when they are
// not. Levels found settled are remembered with their raw targets, so that the test is
// three comparisons while nothing moves them.
inline bool GateEngine::steadyPreconditions(const Timeline& timeline, bool& settled,
                                            kernels::MovingLevels& moving) {
  if (swingArmed || waitingForSwitch || !(timeline.inc >= 0)) return false;
  const float rawMix = targets.mixTarget.load(kRelaxed), rawDry = targets.dryTarget.load(kRelaxed),
              rawWet = targets.wetTarget.load(kRelaxed);
  settled = rawMix == restMixTarget && rawDry == restDryTarget && rawWet == restWetTarget;
  if (settled) return true;
  const float mt = kernels::levelTarget(rawMix, 1.0f), dt = kernels::levelTarget(rawDry, 2.0f),
              wt = kernels::levelTarget(rawWet, 2.0f);
  settled = kernels::levelsSettled(mix, mt, dryGain, dt, wetGain, wt, levelCoeff);
  if (settled) {
    restMixTarget = rawMix;
    restDryTarget = rawDry;
    restWetTarget = rawWet;
  } else {
    moving = followLevels(mt, dt, wt);
  }
  return true;
}

// The state a steady run leaves: the positions at its end and the lane index it read last.
inline void GateEngine::endSteadyRun(double endPos, double endSong, float value, int index) {
  patternPos = endPos;
  songTicks = endSong;
  cachedLaneValue = value;
  cachedLaneIndex = index;
}

// The bits of a float, for comparisons that tell -0 from 0.
inline uint32_t bitsOf(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Whether every lane index from first to last reads value (true when first > last). Along a
// steady run the index only grows, so these are all the indices that its frames read.
inline bool sameLaneValues(const float* lane, int first, int last, float value) {
  for (int i = first; i <= last; ++i)
    if (gate::laneValue(shared::load(lane[i])) != value) return false;
  return true;
}

// A steady sub-block that follows one lane value, mixed in one pass with the sub-blocks after it
// that follow the same value, when it ends at a sub-block boundary and nothing is pending: up to
// `reach` more frames (the call's end or the next MIDI event), while no pattern end or loop end
// comes and the runs go on as the sub-blocks one by one would take them: the smoother's (a long
// run taken up afresh at a boundary only while it stands still, and then only when its gain
// stays the same bits) and, for levels that move (settled false, their run in moving), the
// levels' (not settled at a boundary, not renewed there). Decisions that a boundary inside would
// take (a request from another thread arriving meanwhile) wait for the next sub-block after
// these. Computes what the sub-blocks one by one give and answers the frames done.
TM1_ALWAYS_INLINE  // one call site, in the loop of every processing call
int GateEngine::steadyStretch(const Buffers& io, int frames, int reach, const Timeline& timeline,
                              Peaks& peaks, float value, int lastIndex, double endPos,
                              double endSong, bool settled, const kernels::MovingLevels& moving) {
  if (value != runValue) {  // a new value: a new run from where the envelope is
    runDistance = envelope - value;
    runValue = value;
    runFrames = 0;
  }
  const float* const powers = envelopePowers;
  const float startDistance = runDistance;
  const int startFrames = runFrames;
  const bool still = startDistance == 0 || powers[startFrames] == 0;
  const float stillEnvelope = value + startDistance * powers[startFrames];
  float distance = startDistance;
  int runAfter = startFrames + frames;  // the run's frames at the end of what is taken
  int levelsAfter = levelRunFrames + frames;  // the same for the levels' run (levels moving)
  int total = frames;
  const float* const lane = currentPatterns[playingPattern].lanes[0];
  if (frames == subBlockCountdown && reach > 0 && !targets.swingPending.load(kAcquire) &&
      !targets.changePending.load(kAcquire)) {
    const double inc = timeline.inc;
    for (;;) {
      const int left = frames + reach - total;
      const int piece = left < subBlockLength ? left : subBlockLength;
      if (piece <= 0) break;
      const double pieceEnd = gate::advancedBy(endPos, inc, piece);
      const double pieceSong = gate::advancedBy(endSong, inc, piece);
      if (!(pieceEnd < playingLength)) break;
      if (timeline.cycle && pieceSong >= timeline.cycleEnd) break;
      const int index = gate::laneIndex(swingMap, swingStraight,
                                        gate::advancedBy(endPos, inc, piece - 1));
      if (index != lastIndex && !sameLaneValues(lane, lastIndex + 1, index, value)) break;
      // The boundary's renewal of a long run (renewLongRun).
      float d = distance;
      int r = runAfter;
      if (r >= kRebaseFrames) {
        if (!still) break;
        d = stillEnvelope - value;
        r = 0;
        if (bitsOf(value + d * powers[0]) != bitsOf(stillEnvelope)) break;
      }
      // Moving levels at the boundary: still moving, in the same run.
      if (!settled) {
        if (levelsAfter >= kRebaseFrames) break;
        const float p = levelPowers[levelsAfter - 1];
        const float m = moving.mixTarget + (moving.mix - moving.mixTarget) * p;
        const float dl = moving.dryTarget + (moving.dry - moving.dryTarget) * p;
        const float wl = moving.wetTarget + (moving.wet - moving.wetTarget) * p;
        if (kernels::levelsSettled(m, moving.mixTarget, dl, moving.dryTarget, wl,
                                   moving.wetTarget, levelCoeff))
          break;
      }
      total += piece;
      endPos = pieceEnd;
      endSong = pieceSong;
      lastIndex = index;
      distance = d;
      runAfter = r + piece;
      levelsAfter += piece;
      if (piece < subBlockLength) break;  // the call's end or an event
    }
  }
  if (settled) {
    envelope = kernels::mixSteadyRun(io.left, io.right, io.outLeft, io.outRight, total, value,
                                     startDistance, powers + startFrames,
                                     kernels::dryPart(mix, dryGain), kernels::wetPart(mix, wetGain),
                                     peaks.input, peaks.output);
  } else {
    kernels::MovingLevels levels = moving;
    envelope = kernels::mixMovingRun(io.left, io.right, io.outLeft, io.outRight, total, value,
                                     startDistance, powers + startFrames,
                                     levelPowers + levelRunFrames, levels, peaks.input,
                                     peaks.output);
    levelRunFrames = levelsAfter;
    mix = levels.mix;
    dryGain = levels.dry;
    wetGain = levels.wet;
    restMixTarget = std::numeric_limits<float>::quiet_NaN();
  }
  runDistance = distance;
  runFrames = runAfter;
  const float lastValue = gate::laneValue(shared::load(lane[lastIndex]));
  endSteadyRun(endPos, endSong, lastValue, lastIndex);
  return total;
}

// A steady sub-block whose lane indices, from firstIndex at its first frame to lastIndex at its
// last, read two values: firstValue up to some index and one other value from that index on.
// Two runs, split where the index reaches the second value's first index: found without a search
// in the common case (a straight map), by the run search when that index follows firstIndex; the
// runs written into envelopeBuffer and mixed as mixSubBlock mixes it. Computes what
// renderEnvelope and mixSubBlock give for it; answers 0, with nothing changed, for any other
// sub-block.
#if defined(__GNUC__)
__attribute__((noinline))  // rarer than the one-value sub-block; kept out of its loop
#endif
int GateEngine::twoSteadyRuns(const Buffers& io, int frames, const Timeline& timeline,
                              Peaks& peaks, int firstIndex, float firstValue, int lastIndex,
                              double endPos, double endSong) {
  const float* const lane = currentPatterns[playingPattern].lanes[0];
  int split = firstIndex + 1;  // the first index of the second value
  while (split < lastIndex && gate::laneValue(shared::load(lane[split])) == firstValue) ++split;
  const float secondValue = gate::laneValue(shared::load(lane[split]));
  if (secondValue == firstValue || !sameLaneValues(lane, split + 1, lastIndex, secondValue))
    return 0;
  const double inc = timeline.inc;  // above 0: the index has changed
  const double pos = patternPos;
  // On a straight map the first run ends where the position reaches the whole tick split: a
  // guess from the frames per tick, confirmed by comparisons alone when neither side of it lies
  // close to a whole tick; otherwise (and on a swung map) the search decides, when the split
  // follows the first index. Frames after it read indices from split to lastIndex.
  int first = 0;
  if (swingStraight) {
    const double invInc = inc == incTicks ? incTicksInverse : 1.0 / inc;
    const double next = split;
    const double toNext = (next - pos) * invInc;
    first = toNext >= 1.0 && toNext < frames ? static_cast<int>(toNext) + 1 : frames - 1;
    if (first > frames - 1) first = frames - 1;
    if (!((first == 1 ||
           gate::advancedBy(pos, inc, first - 1) < next - gate::kSurelyInsideTick) &&
          gate::surelyStraightIndex(gate::advancedBy(pos, inc, first), split)))
      first = 0;
  }
  if (first == 0) {
    if (split != firstIndex + 1) return 0;
    first = gate::framesUntilIndexChangeWithin(swingMap, swingStraight, pos, inc, firstIndex,
                                               frames - 1);
  }
  const int second = frames - first;

  const float* const powers = envelopePowers;
  // The runs of the smoother as renderEnvelope takes them: the first goes on with the current
  // run unless its value is new; the second starts afresh where the first ends.
  float v1 = runValue, d1 = runDistance;
  int k1 = runFrames;
  if (firstValue != v1) {
    d1 = envelope - firstValue;
    v1 = firstValue;
    k1 = 0;
  }
  const float env1 = v1 + d1 * powers[k1 + first - 1];
  const float d2 = env1 - secondValue;
  kernels::writeRun(envelopeBuffer, first, v1, d1, powers + k1);
  kernels::writeRun(envelopeBuffer + first, second, secondValue, d2, powers);
  kernels::applyEnvelopeGains(io.left, io.right, io.outLeft, io.outRight, frames, envelopeBuffer,
                              kernels::dryPart(mix, dryGain), kernels::wetPart(mix, wetGain),
                              peaks.input, peaks.output);
  envelope = secondValue + d2 * powers[second - 1];
  runValue = secondValue;
  runDistance = d2;
  runFrames = second;
  endSteadyRun(endPos, endSong,
               lastIndex == split ? secondValue : gate::laneValue(shared::load(lane[lastIndex])),
               lastIndex);
  return frames;
}

// The common sub-block in one pass, without the envelope buffer: the steady preconditions,
// separate buffers, no pattern end and no loop end reached, and the lane read at one value
// throughout (one index, or several holding the same value), or two values one after the other
// with the levels settled. The one-value case goes on through the following sub-blocks when it
// can (steadyStretch; reach frames beyond this one are free of MIDI events). It computes exactly
// what renderEnvelope and mixSubBlock give (the same operations in the same order on the same
// values; the peaks are maxima, which do not depend on the order) and answers the frames done;
// any other sub-block answers 0 and is left untouched for the general path.
int GateEngine::steadySubBlock(const Buffers& io, int frames, int reach, const Timeline& timeline,
                               Peaks& peaks) {
  bool settled;
  kernels::MovingLevels moving{};
  if (frames < 1 || !steadyPreconditions(timeline, settled, moving)) return 0;
  const double inc = timeline.inc;
  const double pos = patternPos;
  const double endPos = gate::advancedBy(pos, inc, frames);
  const double endSong = gate::advancedBy(songTicks, inc, frames);
  // Positions only grow with the frame (inc >= 0), so the last one decides for the run.
  if (!(endPos < playingLength)) return 0;
  if (timeline.cycle && endSong >= timeline.cycleEnd) return 0;
  const float* const lane = currentPatterns[playingPattern].lanes[0];
  const bool straight = swingStraight;
  const int first = gate::laneIndex(swingMap, straight, pos);
  const float value = gate::laneValue(shared::load(lane[first]));
  const int last =
      frames > 1 ? gate::laneIndex(swingMap, straight, gate::advancedBy(pos, inc, frames - 1))
                 : first;
  if (last == first || sameLaneValues(lane, first + 1, last, value))
    return steadyStretch(io, frames, reach, timeline, peaks, value, last, endPos, endSong,
                         settled, moving);
  if (settled)
    return twoSteadyRuns(io, frames, timeline, peaks, first, value, last, endPos, endSong);
  return 0;
}
