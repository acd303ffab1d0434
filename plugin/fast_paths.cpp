// The fast paths of a sub-block that are not inline: the two-value path (twoSteadyRuns) and the
// levels' run that both fast paths and the general path follow. The one-value path is in
// fast_paths.h.
//
// Nothing here allocates, waits on anything, or calls the system while audio runs.
#include "plugin/fast_paths.h"

kernels::MovingLevels GateEngine::followLevels(float mixTarget, float dryTarget, float wetTarget) {
  if (levelRunFrames < 0 || levelRunFrames >= kRebaseFrames || mixTarget != levelRun.mixTarget ||
      dryTarget != levelRun.dryTarget || wetTarget != levelRun.wetTarget) {
    levelRun = {mix, mixTarget, dryGain, dryTarget, wetGain, wetTarget};
    levelRunFrames = 0;
  }
  return levelRun;
}

// A steady sub-block whose lane indices, from firstIndex at its first frame to lastIndex at its
// last, read two values: firstValue up to some index and one other value from that index on.
// Two runs, split where the index reaches the second value's first index: found without a search
// in the common case (a straight map), by the run search when that index follows firstIndex; the
// runs mixed as mixSubBlock mixes them after renderEnvelope wrote them (kernels::mixTwoRuns: the
// four-frame form through envelopeBuffer, the eight-frame form in one pass). Computes what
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
    const double before = first == 1 ? pos : gate::advancedBy(pos, inc, first - 1);
    const double at = gate::advancedBy(pos, inc, first);
    if (!((first == 1 || before < next - gate::kSurelyInsideTick) &&
          gate::surelyStraightIndex(at, split))) {
      // A position close to a whole tick (at 120 BPM and 48 kHz every third tick falls on a
      // frame): the index itself at the guess and the frame before it decides, as the run search
      // would (the index only grows along the run).
      if (!(gate::laneIndex(swingMap, true, before) < split &&
            gate::laneIndex(swingMap, true, at) >= split))
        first = 0;
    }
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
  kernels::mixTwoRuns(io.left, io.right, io.outLeft, io.outRight, frames, first, v1, d1,
                      powers + k1, secondValue, d2, powers, envelopeBuffer,
                      kernels::dryPart(mix, dryGain), kernels::wetPart(mix, wetGain), peaks.input,
                      peaks.output);
  envelope = secondValue + d2 * powers[second - 1];
  runValue = secondValue;
  runDistance = d2;
  runFrames = second;
  endSteadyRun(endPos, endSong,
               lastIndex == split ? secondValue : gate::laneValue(shared::load(lane[lastIndex])),
               lastIndex);
  return frames;
}
