// The gate engine: its buffers and set-up, the MIDI queue, pattern changes, the fast paths and
// the sub-block loop of a processing call (the general envelope and mix are in sub_blocks.cpp,
// the mixing kernels in mix_kernels.h, the envelope's pure functions in gate_envelope.h).
//
// The call tree of one processing call:
//
//   process                    host time: ticks per frame, jumps, the loop, a link request,
//   │                          chain resolution; separate or shared buffers
//   └─ runSubBlocks            the call cut into sub-blocks at the sub-block grid and at MIDI
//      │                       events; the call's peaks into the meters
//      └─ per sub-block: MIDI operations, decisions (swing boundary, pattern change), then
//         ├─ steadySubBlock    fast path: the lane read at one value throughout (one index,
//         │  │                 or several holding the same value), mixed with the levels
//         │  │                 settled or moving
//         │  ├─ steadyStretch  one value: on through the following sub-blocks of the call that
//         │  │                 hold the same value, in one pass
//         │  └─ twoSteadyRuns  fast path: settled levels, two lane values one after the other
//         └─ renderEnvelope    the general path: the envelope run by run into envelopeBuffer,
//            + mixSubBlock     with the per-frame events (pattern end, swing, loop, switch),
//                              then the smoothed levels and the mix
//
// Words used throughout:
//   run       frames over which nothing changes for the envelope: one lane value followed, no
//             pattern end, swing boundary, loop end or switch tick inside; also the smoother's
//             run (runValue, runDistance, runFrames), which lasts while the value it follows
//             stays the same.
//   settled   the three levels (mix, dryGain, wetGain) at their targets or at the smoother's
//             fixed point, so that smoothing them would change nothing.
//   steady    a sub-block that the fast paths take: the steady preconditions hold (no swing
//             boundary or switch tick to watch for, positions running forward), separate
//             buffers or outputs that are exactly the inputs, no pattern or loop end inside.
//   straight  a swing map that reads the lane at trunc(patternPos) (K0 0.5, K1 = K2 = 1).
//   origin    where the positions of a frame are taken from: origin + k * inc, the origin being
//             the sub-block's start or the frame after an event that set the positions (a
//             pattern end, swing boundary, loop end or switch); lane index changes do not move
//             it, so a run of frames ends at the same positions however its indices fall.
//
// Every fast path computes exactly what the general path gives (the same operations in the
// same order on the same values); setFastPaths(false) sends every sub-block through the
// general path to prove it.
//
// Nothing here allocates, waits on anything, or calls the system while audio runs.
#include "plugin/gate_engine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "host/vst/aeffect.h"
#include "plugin/engine_values.h"
#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"
#include "plugin/parameter_values.h"
#include "plugin/shared_value.h"

namespace {

constexpr double kJumpTicks = 0.95;
constexpr double kEnvelopeSeconds = 0.002;  // a gate step settles to 0.1 % in 2 ms
constexpr double kLevelSeconds = 0.05;      // level changes settle to 0.1 % in 50 ms
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;

// Whether [a, a + count) and [b, b + count) share a sample.
bool overlaps(const float* a, const float* b, int count) {
  const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(float);
  return x < y + bytes && y < x + bytes;
}

}  // namespace

// ---- Buffers ----

// Allocates the envelope and work buffers and sets the rate-dependent values from the given rate
// (the interface's default of 44100 Hz at construction), so that a host that processes before it
// sets a sample rate still gets a running gate.
GateEngine::GateEngine(float sampleRate, PatternSelection onPatternNote)
    : onPatternNote(onPatternNote), rate(sampleRate) {
  SubBlockBuffers first = SubBlockBuffers::forFrames(subBlockFramesFor(sampleRate));
  useBuffers(first);
  reset(sampleRate);
}

GateEngine::~GateEngine() = default;

int GateEngine::subBlockFramesFor(float rate) { return gate::subBlockFrames(rate, kEnvelopeFrames); }

GateEngine::SubBlockBuffers GateEngine::SubBlockBuffers::forFrames(int frames) {
  SubBlockBuffers b;
  if (frames < 1 || frames > kEnvelopeFrames) return b;
  b.envelope.reset(new (std::nothrow) float[frames + kEnvelopeSlack]());
  b.work.reset(new (std::nothrow) float[2 * static_cast<size_t>(frames)]());
  b.envelopePowerTable.reset(new (std::nothrow) float[powerCount(frames)]());
  b.levelPowers.reset(new (std::nothrow) float[powerCount(frames)]());
  if (!b.ok()) return SubBlockBuffers{};
  b.frames = frames;
  return b;
}

void GateEngine::useBuffers(SubBlockBuffers& spare) {
  std::swap(buffers, spare);
  envelopeBuffer = buffers.envelope.get();
  workBuffer = buffers.work.get();
  envelopePowers = buffers.envelopePowerTable.get();
  levelPowers = buffers.levelPowers.get();
  // The tables are filled afresh for the new length.
  powersCoeff = levelPowersCoeff = std::numeric_limits<float>::quiet_NaN();
  fillEnvelopePowers();
  fillLevelPowers();
}

bool GateEngine::ready() const { return buffers.ok() && subBlockLength <= buffers.frames; }

void GateEngine::reset(float sampleRate) {
  rate = sampleRate;
  targets.requestedPattern.store(0, kRelaxed);
  targets.changePending.store(false, kRelaxed);
  targets.mixTarget.store(0, kRelaxed);
  targets.swingAmount.store(0, kRelaxed);
  targets.swingUnitTicks.store(kTicksPerQuarter, kRelaxed);
  targets.swingPending.store(false, kRelaxed);
  targets.dryTarget.store(0, kRelaxed);
  targets.wetTarget.store(0, kRelaxed);
  currentProgram = nullptr;
  currentPatterns = nullptr;
  chainStart = 0;
  waitingForSwitch = false;
  songTicks = patternAnchor = patternPos = 0;
  playingPattern = 0;
  setSwingMap(SwingMap{});
  swingApplyTick = 0;
  swingArmed = false;
  playingLength = kLaneTicks;
  passCount = 0;
  envelope = runValue = runDistance = 0;
  runFrames = 0;
  cachedLaneValue = 0;
  cachedLaneIndex = -1;
  envelopeCoeff = gate::smoothingCoefficient(kEnvelopeSeconds, rate);
  fillEnvelopePowers();
  midiQueue.clear();
  prevPpq = 0;
  switchTick = 0;
  mix = dryGain = wetGain = 0;
  levelCoeff = gate::smoothingCoefficient(kLevelSeconds, rate);
  fillLevelPowers();
  levelRunFrames = -1;
  restMixTarget = std::numeric_limits<float>::quiet_NaN();
  restDryTarget = restWetTarget = 0;
  incRate = 0;
  incTempo = incTicks = incTicksInverse = 0;
  subBlockLength = subBlockCountdown = subBlockFramesFor(rate);
  for (float& meter : meters) meter = 0;
  targets.linkRequested.store(false, kRelaxed);
  targets.linkPattern.store(0, kRelaxed);
  targets.linkTarget.store(0, kRelaxed);
  shownPattern.store(0, kRelaxed);
  shownPos.store(0, kRelaxed);
}

void GateEngine::startStraight() {
  targets.swingPending.store(false, kRelaxed);
  setSwingMap(SwingMap{});
  targets.linkRequested.store(false, kRelaxed);
}

// The table depends on the coefficient alone; a host that sets the same rate again (most do,
// at every resume) does not wait for it to be filled again.
void GateEngine::fillEnvelopePowers() {
  if (!envelopePowers || envelopeCoeff == powersCoeff) return;
  gate::fillEnvelopePowers(envelopePowers, powerCount(buffers.frames), envelopeCoeff);
  powersCoeff = envelopeCoeff;
}

void GateEngine::fillLevelPowers() {
  if (!levelPowers || levelCoeff == levelPowersCoeff) return;
  gate::fillEnvelopePowers(levelPowers, powerCount(buffers.frames), levelCoeff);
  levelPowersCoeff = levelCoeff;
}

EngineSnapshot GateEngine::snapshot() const {
  EngineSnapshot s;
  s.songTicks = songTicks;
  s.patternAnchor = patternAnchor;
  s.patternPos = patternPos;
  s.playingPattern = playingPattern;
  s.chainStart = chainStart;
  s.waitingForSwitch = waitingForSwitch;
  s.changePending = targets.changePending.load(kRelaxed);
  s.swingPending = targets.swingPending.load(kRelaxed);
  s.switchTick = switchTick;
  s.envelope = envelope;
  s.cachedLaneValue = cachedLaneValue;
  s.envelopeCoeff = envelopeCoeff;
  s.mix = mix;
  s.dryGain = dryGain;
  s.wetGain = wetGain;
  s.subBlockLength = subBlockLength;
  s.swingMap = swingMap;
  s.midiReadIndex = midiQueue.readIndex;
  return s;
}

// ---- Program and stream set-up ----

void GateEngine::loadProgram(ProgramRecord& program) {
  const float* values = program.values;
  targets.mixTarget.store(params::sanitized(shared::load(values[kDryWet])), kRelaxed);
  targets.dryTarget.store(2.0f * params::sanitized(shared::load(values[kDryLvl])), kRelaxed);
  targets.wetTarget.store(2.0f * params::sanitized(shared::load(values[kWetLvl])), kRelaxed);
  targets.swingAmount.store(params::swingAmountOf(shared::load(values[kSwingAmt])), kRelaxed);
  targets.swingUnitTicks.store(params::swingUnitTicksOf(shared::load(values[kSwingUnit])),
                               kRelaxed);
  targets.swingPending.store(true, std::memory_order_release);
  targets.requestedPattern.store(params::patternIndex(shared::load(values[kPattern])), kRelaxed);
  currentProgram = &program;
  currentPatterns = program.patterns;
  waitingForSwitch = false;
  chainStart = 0;
  targets.changePending.store(true, std::memory_order_release);
}

void GateEngine::setSampleRate(float newRate, const ProgramRecord* program) {
  for (float& meter : meters) meter = 0;
  envelope = 0;
  cachedLaneValue = 0;
  runValue = runDistance = 0;
  runFrames = 0;
  envelopeCoeff = gate::smoothingCoefficient(kEnvelopeSeconds, newRate);
  fillEnvelopePowers();
  const float* values = program ? program->values : nullptr;
  if (values) {
    dryGain = 2.0f * params::sanitized(shared::load(values[kDryLvl]));
    targets.dryTarget.store(dryGain, kRelaxed);
  }
  levelCoeff = gate::smoothingCoefficient(kLevelSeconds, newRate);
  fillLevelPowers();
  if (values) {
    wetGain = 2.0f * params::sanitized(shared::load(values[kWetLvl]));
    targets.wetTarget.store(wetGain, kRelaxed);
  }
  prevPpq = 0;
  rate = newRate;
  subBlockLength = subBlockCountdown = subBlockFramesFor(newRate);
  if (values) {
    mix = params::sanitized(shared::load(values[kDryWet]));
    targets.mixTarget.store(mix, kRelaxed);
  }
  levelRunFrames = -1;
  restMixTarget = std::numeric_limits<float>::quiet_NaN();
}

void GateEngine::resume(const ProgramRecord* program) {
  for (float& meter : meters) meter = 0;
  songTicks = 0;
  patternAnchor = 0;
  targets.changePending.store(false, kRelaxed);
  waitingForSwitch = false;
  playingPattern = chainStart =
      program ? params::patternIndex(shared::load(program->values[kPattern])) : 0;
  subBlockCountdown = subBlockLength;
}

// ---- Editor hand-overs ----

// One slot: refused while the previous request waits for the audio thread. The values are
// written before the flag, which the audio thread clears after using them.
bool GateEngine::setLinkRequest(int pattern, int target) {
  if (targets.linkRequested.load(std::memory_order_acquire)) return false;
  if (pattern < 0 || pattern >= kNumPatterns || target < 0 || target >= kNumPatterns) return false;
  targets.linkPattern.store(pattern, kRelaxed);
  targets.linkTarget.store(target, kRelaxed);
  targets.linkRequested.store(true, std::memory_order_release);
  return true;
}

void GateEngine::takeMeters(float* out) {
  for (int i = 0; i < kMeterCount; ++i) {
    if (out) out[i] = meters[i];
    meters[i] = 0;
  }
}

// ---- MIDI ----

void GateEngine::queueEvents(const VstEvents* events) {
  midiQueue.clear();
  if (!events) return;
  for (VstInt32 i = 0; i < events->numEvents && midiQueue.count < MidiQueue::kCapacity; ++i) {
    const VstEvent* event = events->events[i];
    if (!event || event->type != kVstMidiType) continue;
    midiQueue.push(*reinterpret_cast<const VstMidiEvent*>(event));
  }
  midiQueue.sortByOffset();
}

// ---- Pattern changes ----

// The requested pattern plays from anchor on: the one place where a waiting or pending change
// takes effect (at a decision, a jump, a loop end or a switch tick).
void GateEngine::playRequestedFrom(double anchor) {
  playingPattern = chainStart = gate::clampPattern(targets.requestedPattern.load(kRelaxed));
  patternAnchor = anchor;
  waitingForSwitch = false;
  playingLength = gate::patternLength(currentPatterns[playingPattern]);
  cachedLaneIndex = -1;
}

// A decided change: the requested pattern plays from anchor on and the request is done. The
// flag is taken down before the request is read: a request that the parameter side makes
// meanwhile either is the one read here or raises the flag again for the next decision, and is
// never lost between the read and the clearing.
void GateEngine::switchToRequested(double anchor) {
  targets.changePending.exchange(false, std::memory_order_acq_rel);
  playRequestedFrom(anchor);
}

// Sets the playing member of the chain and the position in it from the song position.
inline void GateEngine::resolvePlayingPattern() {
  const int start = gate::clampPattern(chainStart);
  const PatternRecord& pattern = currentPatterns[start];
  if (gate::nextPattern(pattern) >= 0) {
    resolveChainedPattern();
    return;
  }
  // A pattern without a link repeats alone: the position is the remainder of one length, found
  // from the count of passes of the last call (the same value resolveChain gives).
  if (start != playingPattern) cachedLaneIndex = -1;
  playingPattern = start;
  playingLength = gate::patternLength(pattern);
  patternPos = gate::wrapModFromLength(songTicks - patternAnchor, playingLength, passCount);
}

void GateEngine::resolveChainedPattern() {
  const gate::ChainPosition where =
      gate::resolveChain(currentPatterns, chainStart, songTicks - patternAnchor);
  if (where.pattern != playingPattern) cachedLaneIndex = -1;
  playingPattern = where.pattern;
  patternPos = where.pos;
  playingLength = gate::patternLength(currentPatterns[playingPattern]);
}

// A change snapped to a grid of `grid` ticks (a quarter or an eighth): in the first half of a
// grid step at once, from the step's start; later it waits for the next step, the request kept
// pending when keepPending says so. lc is the playing pattern's length before the change.
void GateEngine::snapToGrid(double grid, double lc, bool keepPending) {
  const double start = std::trunc(songTicks * (1.0 / grid)) * grid;
  const double d = songTicks - start;
  if (d >= 0 && d < grid / 2) {
    switchToRequested(start);
    patternPos = gate::wrapMod(d, lc);
  } else {
    switchTick = gate::truncToInt32(start + grid);
    waitingForSwitch = true;
    if (!keepPending) targets.changePending.store(false, kRelaxed);
  }
}

// Decides a pending pattern change by the snap mode of the current program: at once, or at a
// switch tick at the end of the playing pattern, at the next quarter or at the next eighth.
void GateEngine::decidePatternChange() {
  const float snap = shared::load(currentProgram->values[kPtnChangeSnap]);
  const double lc = playingLength;  // the length before the change
  switch (snapModeOf(snap)) {
    case SnapMode::kOff:  // from the new pattern's start, now
      switchToRequested(songTicks);
      patternPos = 0;
      break;
    case SnapMode::kPattern: {  // where the playing pattern ends
      const double start = std::trunc((songTicks - patternPos) * 0.125 + 0.5) * 8;
      switchTick = gate::truncToInt32(start + lc);
      targets.changePending.store(false, kRelaxed);
      waitingForSwitch = true;
      if (songTicks >= switchTick + 1.0) {  // that point has passed already
        patternPos = gate::wrapMod(songTicks - switchTick, lc);
        switchToRequested(switchTick);
        patternPos = gate::wrapMod(patternPos, playingLength);
      }
      break;
    }
    case SnapMode::kQuarter:  // changePending stays while it waits: decided again every sub-block
      snapToGrid(kTicksPerQuarter, lc, true);
      break;
    case SnapMode::kOctave:  // the same on the eighth-note grid
      snapToGrid(gate::kEighthTicks, lc, false);
      break;
    case SnapMode::kNone: break;  // the request stays pending
  }
}

// ---- Per-frame events (rare; called from the envelope loop) ----

// The pattern has played to its end: it starts again, or the chain moves on.
void GateEngine::endOfPattern() {
  patternPos -= playingLength;
  if (gate::nextPattern(currentPatterns[playingPattern]) >= 0 && !waitingForSwitch)
    resolvePlayingPattern();
}

void GateEngine::setSwingMap(const SwingMap& map) {
  swingMap = map;
  swingStraight = gate::isStraight(map);
}

void GateEngine::applySwing() {
  setSwingMap(gate::makeSwingMap(targets.swingAmount.load(kRelaxed),
                                 targets.swingUnitTicks.load(kRelaxed)));
  targets.swingPending.store(false, kRelaxed);
  swingArmed = false;
}

// The host's loop end: a waiting change completes, and the song position moves back.
void GateEngine::wrapCycle(double cycleStart, double cycleEnd) {
  if (waitingForSwitch) playRequestedFrom(switchTick);
  songTicks -= cycleEnd - cycleStart;
  resolvePlayingPattern();
}

// The switch tick of a waiting change is reached.
void GateEngine::takeWaitingSwitch() {
  playRequestedFrom(switchTick);
  patternPos = gate::wrapMod(songTicks - switchTick, playingLength);
}

// ---- The fast paths ----

// The smoother's run at a sub-block start: taken up afresh from where the envelope is once it
// is kRebaseFrames long (its frame count then stays inside the power table).
inline void GateEngine::renewLongRun() {
  if (runFrames >= kRebaseFrames) {
    runDistance = envelope - runValue;
    runFrames = 0;
  }
}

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
                                     startDistance, powers + startFrames, (1.0f - mix) * dryGain,
                                     wetGain * mix, peaks.input, peaks.output);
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
                              (1.0f - mix) * dryGain, wetGain * mix, peaks.input, peaks.output);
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
TM1_ALWAYS_INLINE  // one call site, in the loop of every processing call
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

// ---- The sub-blocks of a call ----

// The sub-blocks of one call, in the order of the processing rules: MIDI events, the decisions
// at each sub-block start, the steady path or the general one, and the call's peaks into the
// meters. Compiled once for separate buffers and once for buffers that share memory, so that
// neither pays for the other's tests frame by frame.
template <bool kSeparate>
void GateEngine::runSubBlocks(float** inputs, float** outputs, int frames, bool inPlace,
                              const Timeline& timeline) {
  Peaks peaks;
  if (!kSeparate)
    peaks.input = kernels::peakOf(inputs[1], frames, kernels::peakOf(inputs[0], frames, 0.0f));
  const Buffers call{inputs[0], inputs[1], outputs[0], outputs[1]};
  float* const workLeft = workBuffer;
  float* const workRight = workBuffer + buffers.frames;
  int pos = 0;
  int remaining = frames;
  while (remaining > 0) {
    int n = remaining < subBlockCountdown ? remaining : subBlockCountdown;

    // MIDI events end a sub-block; those at this frame apply before it. toEvent: the frames
    // from here to the next event still to come, or to the call's end.
    int toEvent = remaining;
    if (const QueuedEvent* event = midiQueue.next()) {
      if (event->deltaFrames != -1) {
        if (event->deltaFrames <= pos) {
          ++midiQueue.readIndex;
          if (event->selectedPattern >= 0 && onPatternNote.select)
            onPatternNote.select(onPatternNote.context, event->selectedPattern);
          continue;
        }
        if (event->deltaFrames - pos < toEvent) toEvent = event->deltaFrames - pos;
      }
    }
    if (toEvent < n) n = toEvent;

    Buffers io = call.at(pos);
    if (inPlace) {
      std::memcpy(workLeft, io.left, n * sizeof(float));
      std::memcpy(workRight, io.right, n * sizeof(float));
      io.left = workLeft;
      io.right = workRight;
    }

    // Decisions are taken at sub-block starts.
    cachedLaneIndex = -1;
    renewLongRun();
    if (targets.swingPending.load(kAcquire)) {
      swingApplyTick = gate::swingBoundary(patternPos, swingMap, playingLength);
      swingArmed = true;
    }
    if (targets.changePending.load(kAcquire)) decidePatternChange();

    // The common case in one pass, which may go on through the sub-blocks after this one up to
    // the next MIDI event; any other takes the general path.
    int done = 0;
    if (kSeparate && fastPaths) done = steadySubBlock(io, n, toEvent - n, timeline, peaks);
    if (done == 0) {
      const bool flat = renderEnvelope(n, timeline);
      mixSubBlock(io, n, flat, kSeparate ? &peaks : nullptr);
      done = n;
    }

    // The countdown over the frames done, sub-block by sub-block.
    for (int left = done; left > 0;) {
      const int take = left < subBlockCountdown ? left : subBlockCountdown;
      subBlockCountdown -= take;
      if (subBlockCountdown <= 0) subBlockCountdown = subBlockLength;
      left -= take;
    }
    pos += done;
    remaining -= done;
  }

  if (!kSeparate)
    peaks.output =
        kernels::peakOf(outputs[1], frames, kernels::peakOf(outputs[0], frames, 0.0f));
  if (meters[kInputPeakMeter] < peaks.input) meters[kInputPeakMeter] = peaks.input;
  if (meters[kOutputPeakMeter] < peaks.output) meters[kOutputPeakMeter] = peaks.output;
}

// ---- The processing call ----

void GateEngine::process(float** inputs, float** outputs, int sampleFrames,
                         const HostTime& time) {
  if (!ready() || !currentPatterns || !currentProgram) return;
  if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
  // A tempo or position that is not a usable number is treated like no time information.
  const double tempo = time.tempo;
  const double ppq = time.ppqPos;
  if (!(tempo > 0) || !std::isfinite(tempo) || !std::isfinite(ppq)) return;

  // Ticks per frame; the gate stands still when Transport is Stop and the host is stopped.
  if (tempo != incTempo || rate != incRate) {
    incTempo = tempo;
    incRate = rate;
    incTicks = kTicksPerQuarter / ((rate / tempo) * 60.0);
    incTicksInverse = 1.0 / incTicks;
  }
  Timeline timeline{incTicks, false, 0, 0};
  if (shared::load(currentProgram->values[kTransport]) < 0.5f && !time.hostRunning)
    timeline.inc = 0;

  // Follow the host's position; a jump completes a pending or waiting change at once.
  const double hostTicks = ppq * kTicksPerQuarter;
  if (ppq != prevPpq) {
    const bool jump = std::fabs(songTicks - hostTicks) > kJumpTicks;
    songTicks = hostTicks;
    if (jump && (targets.changePending.load(kAcquire) || waitingForSwitch))
      switchToRequested(switchTick);
  }
  prevPpq = ppq;

  // The host's loop, when it gives one. A loop that does not run forward is no loop.
  if (time.cycleValid) {
    timeline.cycleStart = time.cycleStartPos * kTicksPerQuarter;
    timeline.cycleEnd = time.cycleEndPos * kTicksPerQuarter;
    timeline.cycle = std::isfinite(timeline.cycleStart) && std::isfinite(timeline.cycleEnd) &&
                     timeline.cycleEnd > timeline.cycleStart;
  }

  // The editor's link request: the chain restarts from the playing pattern where it is now.
  if (targets.linkRequested.load(std::memory_order_acquire)) {
    patternAnchor = std::trunc(songTicks - patternPos);
    chainStart = playingPattern;
    shared::store(currentPatterns[targets.linkPattern.load(kRelaxed)].nextLink,
                  static_cast<uint8_t>(targets.linkTarget.load(kRelaxed) + 1));
    targets.linkRequested.store(false, std::memory_order_release);
  }

  resolvePlayingPattern();

  if (subBlockLength < 1) subBlockLength = 1;
  if (subBlockCountdown < 1 || subBlockCountdown > subBlockLength)
    subBlockCountdown = subBlockLength;

  // Outputs that are exactly the inputs (in-place processing) go through the same kernels as
  // separate buffers: each reads its inputs before it stores to the same index. Outputs that
  // share memory with the inputs in any other way get the input through the work buffer, so
  // that no output sample is written before the inputs it needs are read.
  const int frames = sampleFrames > 0 ? sampleFrames : 0;
  const bool exactlyInPlace = outputs[0] == inputs[0] && outputs[1] == inputs[1] &&
                              !overlaps(inputs[0], inputs[1], frames);
  const bool inPlace = overlaps(outputs[0], inputs[0], frames) ||
                       overlaps(outputs[0], inputs[1], frames) ||
                       overlaps(outputs[1], inputs[0], frames) ||
                       overlaps(outputs[1], inputs[1], frames);
  // The peaks of the whole call are those of its sub-blocks together. With separate buffers
  // the mix takes them as it goes; otherwise the input's is taken before any output is written
  // and the output's from what the outputs hold at the end.
  const bool separate =
      exactlyInPlace || (!inPlace && !overlaps(outputs[0], outputs[1], frames));
  if (separate)
    runSubBlocks<true>(inputs, outputs, frames, false, timeline);
  else
    runSubBlocks<false>(inputs, outputs, frames, inPlace, timeline);
  publishPlayState(playingPattern, patternPos);
}
