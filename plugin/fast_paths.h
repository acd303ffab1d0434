// The one-value fast path of a sub-block (steadySubBlock, steadyStretch): one pass over the
// frames when the lane is read at one value, with the levels settled or moving. Inline: the
// sub-block driver compiles it into its loop. The two-value path and the levels' run are in
// fast_paths.cpp. Each fast path computes exactly what the general path (general_path.cpp)
// gives: the same operations in the same order on the same values.
//
// Nothing here allocates, waits on anything, or calls the system while audio runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "base/float_bits.h"
#include "plugin/gate_engine.h"
#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"
#include "plugin/shared_value.h"

// What every fast path needs: no swing boundary or switch tick to watch for and positions that
// run forward. Answers whether the three levels are settled (the targets read once: the
// parameter side may change them at any time), with the levels' run in moving when they are
// not. Levels found settled are remembered with their raw targets, so that the test is
// three comparisons while nothing moves them.
inline bool GateEngine::steadyPreconditions(const Timeline& timeline, bool& settled,
                                            kernels::MovingLevels& moving) {
  if (swingArmed || waitingForSwitch || !(timeline.inc >= 0)) return false;
  const float rawMix = targets.mixTarget.load(std::memory_order_relaxed), rawDry = targets.dryTarget.load(std::memory_order_relaxed),
              rawWet = targets.wetTarget.load(std::memory_order_relaxed);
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
                              Peaks& peaks, float value, int firstIndex, int lastIndex,
                              double endPos, double endSong, bool settled,
                              const kernels::MovingLevels& moving) {
  if (value != runValue) {  // a new value: a new run from where the envelope is
    runDistance = envelope - value;
    runValue = value;
    runFrames = 0;
  }
  const float* const powers = envelopePowers;
  const float startDistance = runDistance;
  const int startFrames = runFrames;
  float distance = startDistance;
  int runAfter = startFrames + frames;  // the run's frames at the end of what is taken
  int levelsAfter = levelRunFrames + frames;  // the same for the levels' run (levels moving)
  int total = frames;
  const float* const lane = currentPatterns[playingPattern].lanes[0];
  if (frames == subBlockCountdown && reach > 0 && !targets.swingPending.load(std::memory_order_acquire) &&
      !targets.changePending.load(std::memory_order_acquire)) {
    const double inc = timeline.inc;
    const bool still = startDistance == 0 || powers[startFrames] == 0;
    const float stillEnvelope = value + startDistance * powers[startFrames];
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
  const float lastValue =
      lastIndex == firstIndex ? value : gate::laneValue(shared::load(lane[lastIndex]));
  endSteadyRun(endPos, endSong, lastValue, lastIndex);
  return total;
}

// The common sub-block in one pass, without the envelope buffer: the steady preconditions,
// separate buffers, no pattern end and no loop end reached, and the lane read at one value
// throughout (one index, or several holding the same value), or two values one after the other
// with the levels settled. The one-value case goes on through the following sub-blocks when it
// can (steadyStretch; reach frames beyond this one are free of MIDI events). It computes exactly
// what renderEnvelope and mixSubBlock give (the same operations in the same order on the same
// values; the peaks are maxima, which do not depend on the order) and answers the frames done;
// any other sub-block answers 0 and is left untouched for the general path.
TM1_ALWAYS_INLINE  // one call site, in the loop of every processing call
int GateEngine::steadySubBlock(const Buffers& io, int frames, int reach, const Timeline& timeline,
                               Peaks& peaks) {
  bool settled;
  kernels::MovingLevels moving{};  // set, and read, only when the levels are not settled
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
    return steadyStretch(io, frames, reach, timeline, peaks, value, first, last, endPos, endSong,
                         settled, moving);
  if (settled)
    return twoSteadyRuns(io, frames, timeline, peaks, first, value, last, endPos, endSong);
  return 0;
}
