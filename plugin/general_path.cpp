// The general sub-block path: the envelope, which takes the frames in runs between events, and
// its mix with level smoothing.
//
// Nothing here allocates, waits on anything but `lock`, or calls the system while audio runs.
#include <limits>

#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"
#include "plugin/shared_value.h"
#include "plugin/gate_engine.h"

namespace {

// The envelope of a sub-block written run by run into a buffer: the smoother's run (see
// GateEngine::runValue) and the envelope after the last frame written. While every frame so far
// sits at one place (flatValue) the buffer is left alone; it is filled in once a frame differs.
struct EnvelopeWriter {
  float* out;
  const float* powers;
  float env, value, distance;
  int frames;
  bool flat = true;
  float flatValue = 0;

  // Frames [at, at + run) following the lane value target. A new value starts a new run of the
  // smoother from where the envelope is. The last four-frame store may reach up to three frames
  // past the run (the buffer and the power table have room); the next run writes over them.
  void write(int at, int run, float target) {
    if (target != value) {
      value = target;
      distance = env - target;
      frames = 0;
    }
    float* const o = out + at;
    const float* const p = powers + frames;
    if (distance == 0 || p[0] == 0) {
      // The run stands still: every frame at the same place (the powers only fall, to 0).
      const float e = value + distance * p[0];
      if (flat && at > 0 && e != flatValue) fillFlat(at);
      if (flat)
        flatValue = e;
      else
        for (int j = 0; j < run; ++j) o[j] = e;
      env = e;
    } else {
      if (flat) fillFlat(at);
      // The smoother env += (value - env) * coeff keeps the distance to value shrinking by the
      // factor a = 1 - coeff per frame: frame k of the run is value + distance * a^(k+1), each
      // frame on its own, so that no frame waits for the one before it.
      kernels::writeRun(o, run, value, distance, p);
      env = o[run - 1];
    }
    frames += run;
  }

  void fillFlat(int count) {
    for (int j = 0; j < count; ++j) out[j] = flatValue;
    flat = false;
  }
};

}  // namespace

// ---- The envelope ----

// One gain per frame into envelopeBuffer while the positions advance by inc per frame. The
// frames are taken in runs over which nothing changes: the same lane index, and no end of the
// pattern, swing boundary, loop end or switch tick. Each run's length is solved from the
// positions, which are origin + k * inc from the sub-block's start or the last event (the same
// positions as k successive additions of inc, up to rounding far below a tick); the one-pole
// smoother is likewise taken in its closed form over the run (equal to the frame-by-frame
// recurrence up to float rounding). A chain of per-frame additions would bound the engine to one
// frame per floating-point latency. The rare per-frame events then run on the stored state
// exactly where the run ends.
bool GateEngine::renderEnvelope(int frames, const Timeline& timeline) {
  const double inc = timeline.inc;
  const bool cycle = timeline.cycle;
  const double cycleStart = timeline.cycleStart, cycleEnd = timeline.cycleEnd;
  EnvelopeWriter writer{envelopeBuffer, envelopePowers, envelope, runValue, runDistance,
                        runFrames};
  const float* lane = currentPatterns[playingPattern].lanes[0];
  float value = cachedLaneValue;
  int index = cachedLaneIndex;
  bool straight = swingStraight;

  // Positions are taken from an origin: the sub-block's start, or the frame after an event that
  // set them. A lane index change is no event: it does not move the origin.
  double originPos = patternPos, originSong = songTicks;
  int originFrame = 0;
  for (int i = 0; i < frames;) {
    const int from = i - originFrame;
    const int at = gate::laneIndex(swingMap, straight, patternPos);
    if (at != index) {
      index = at;
      value = gate::laneValue(shared::load(lane[at]));
    }

    // The run: up to the first frame whose advance brings an event or whose index differs.
    int limit = frames - i;
    const int toEnd = gate::framesUntilReached(originPos, inc, playingLength, limit, from);
    if (toEnd < limit) limit = toEnd;
    if (swingArmed) {
      const int toSwing =
          gate::framesUntilReached(originPos, inc, swingApplyTick, limit, from);
      // Only a position whose whole tick is the boundary applies it; one that passed the
      // boundary's tick waits for the pattern to come round.
      if (toSwing <= limit &&
          gate::truncToInt32(gate::advancedBy(originPos, inc, from + toSwing)) ==
              swingApplyTick)
        limit = toSwing;
    }
    if (cycle) {
      const int toCycle = gate::framesUntilReached(originSong, inc, cycleEnd, limit, from);
      if (toCycle < limit) limit = toCycle;
    }
    if (waitingForSwitch) {
      const int toSwitch = gate::framesUntilReached(originSong, inc, switchTick, limit, from);
      if (toSwitch < limit) limit = toSwitch;
    }
    const int toChange =
        gate::framesUntilIndexChange(swingMap, straight, originPos, inc, index, limit, from);
    const int run = toChange < limit ? toChange : limit;

    writer.write(i, run, value);
    i += run;

    patternPos = gate::advancedBy(originPos, inc, from + run);
    songTicks = gate::advancedBy(originSong, inc, from + run);
    cachedLaneIndex = index;
    const int before = playingPattern;
    bool event = false;
    if (patternPos >= playingLength) {
      endOfPattern();
      event = true;
    }
    if (swingArmed && gate::truncToInt32(patternPos) == swingApplyTick) {
      applySwing();
      straight = swingStraight;
      event = true;
    }
    if (cycle && songTicks >= cycleEnd) {
      wrapCycle(cycleStart, cycleEnd);
      event = true;
    }
    if (waitingForSwitch && songTicks >= switchTick) {
      takeWaitingSwitch();
      event = true;
    }
    if (event) {
      originPos = patternPos;
      originSong = songTicks;
      originFrame = i;
    }
    if (playingPattern != before) lane = currentPatterns[playingPattern].lanes[0];
    index = cachedLaneIndex;
  }

  if (writer.flat && frames > 0) envelopeBuffer[0] = writer.flatValue;
  envelope = writer.env;
  runValue = writer.value;
  runDistance = writer.distance;
  runFrames = writer.frames;
  cachedLaneValue = value;
  cachedLaneIndex = index;
  return writer.flat;
}

// ---- The mix ----

// Smooths the levels (in closed form from the sub-block's start) and writes gain * input to both
// outputs. When the peak pointers
// are given (the outputs are the inputs exactly or share no memory with them, nor with each
// other), the largest input and output magnitudes are taken on the way. flat says that every frame has the gain in
// envelopeBuffer[0]; the rest of the buffer is then not written.
void GateEngine::mixSubBlock(const Buffers& io, int frames, bool flat, Peaks* peaks) {
  const float* const left = io.left;
  const float* const right = io.right;
  float* const outLeft = io.outLeft;
  float* const outRight = io.outRight;
  float* const inputPeak = peaks ? &peaks->input : nullptr;
  float* const outputPeak = peaks ? &peaks->output : nullptr;
  const float* const env = envelopeBuffer;
  const float c = levelCoeff;
  const float mt = kernels::levelTarget(targets.mixTarget.load(std::memory_order_relaxed), 1.0f);
  const float dt = kernels::levelTarget(targets.dryTarget.load(std::memory_order_relaxed), 2.0f);
  const float wt = kernels::levelTarget(targets.wetTarget.load(std::memory_order_relaxed), 2.0f);
  float m = mix, d = dryGain, w = wetGain;

  const bool settled = kernels::levelsSettled(m, mt, d, dt, w, wt, c);
  if (flat && !(settled && inputPeak) && frames > 1)
    for (int i = 1; i < frames; ++i) envelopeBuffer[i] = env[0];  // the frames it stands for
  if (settled && inputPeak && flat && frames > 0) {
    // One gain for the whole sub-block.
    kernels::applyOneGain(left, right, outLeft, outRight, frames,
                          kernels::gainOf(kernels::dryPart(m, d), env[0], kernels::wetPart(m, w)),
                          *inputPeak, *outputPeak);
  } else if (settled && inputPeak) {
    kernels::applyEnvelopeGains(left, right, outLeft, outRight, frames, env,
                                kernels::dryPart(m, d), kernels::wetPart(m, w), *inputPeak,
                                *outputPeak);
  } else if (settled) {
    // The levels sit at their fixed points: the smoothing would change nothing.
    const float dryPart = kernels::dryPart(m, d), wm = kernels::wetPart(m, w);
    for (int i = 0; i < frames; ++i) {
      const float gain = kernels::gainOf(dryPart, env[i], wm);
      outLeft[i] = left[i] * gain;
      outRight[i] = right[i] * gain;
    }
  } else {
    // The levels move: in the closed form of their run (from where they were when a target last
    // changed), frame by frame independently.
    kernels::MovingLevels levels = followLevels(mt, dt, wt);
    float inPeak = inputPeak ? *inputPeak : 0.0f, outPeak = outputPeak ? *outputPeak : 0.0f;
    kernels::applyMovingLevels(left, right, outLeft, outRight, frames, env,
                               levelPowers + levelRunFrames, levels, inPeak, outPeak);
    levelRunFrames += frames;
    if (inputPeak) *inputPeak = inPeak;
    if (outputPeak) *outputPeak = outPeak;
    m = levels.mix;
    d = levels.dry;
    w = levels.wet;
  }
  mix = m;
  dryGain = d;
  wetGain = w;
  if (!settled) restMixTarget = std::numeric_limits<float>::quiet_NaN();
}
