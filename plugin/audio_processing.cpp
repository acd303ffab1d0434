// The processing call: host time, transport and jumps, sub-blocks split at MIDI events, pattern
// changes by the snap mode, the common steady sub-block in one pass, and the peak meters (the
// other sub-block paths are in sub_blocks.cpp, the mixing kernels in mix_kernels.h). Also the
// engine's buffers, the MIDI input, sample rate, resume, and the two hand-overs with the editor.
//
// Nothing here allocates, waits on anything but `lock`, or calls the system while audio runs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "host/platform/flush_to_zero.h"
#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"
#include "plugin/parameter_values.h"
#include "plugin/shared_value.h"
#include "plugin/vstxsynth.h"

namespace {

// Time information asked for: ppq position, tempo, cycle positions, and bit 0.
constexpr VstInt32 kTimeFilter = kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid | 1;
constexpr double kJumpTicks = 0.95;
constexpr double kEnvelopeSeconds = 0.002;  // a gate step settles to 0.1 % in 2 ms
constexpr double kLevelSeconds = 0.05;      // level changes settle to 0.1 % in 50 ms
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;

// The operation of a note-on: notes 36..51 select patterns A..P, on any channel.
void selectPattern(VstXSynth& effect, const QueuedEvent& event) {
  if (event.data1 >= 36 && event.data1 <= 51)
    effect.setParameter(kPattern, static_cast<float>(event.data1 - 36) * 0.06666667f);
}

// Whether [a, a + count) and [b, b + count) share a sample.
bool overlaps(const float* a, const float* b, int count) {
  const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(float);
  return x < y + bytes && y < x + bytes;
}

}  // namespace

// ---- Buffers ----

// Allocates the envelope and work buffers and sets the rate-dependent values from the base's
// sample rate (the interface's default of 44100 Hz), so that a host that processes before it
// sets a sample rate still gets a running gate.
void VstXSynth::initEngine() {
  envelopeBuffer = new (std::nothrow) float[kEnvelopeFrames + kEnvelopeSlack]();
  workBuffer = new (std::nothrow) float[2 * kEnvelopeFrames]();
  envelopePowerTable = new (std::nothrow) float[kPowersBefore + kPowerCount];
  envelopePowers = envelopePowerTable ? envelopePowerTable + kPowersBefore : nullptr;
  resetEngine();
}

void VstXSynth::resetEngine() {
  constexpr auto relaxed = std::memory_order_relaxed;
  requestedPattern.store(0, relaxed);
  changePending.store(false, relaxed);
  mixTarget.store(0, relaxed);
  swingAmount.store(0, relaxed);
  swingUnitTicks.store(144, relaxed);
  swingPending.store(false, relaxed);
  dryTarget.store(0, relaxed);
  wetTarget.store(0, relaxed);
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
  envelopeCoeff = gate::smoothingCoefficient(kEnvelopeSeconds, sampleRate);
  fillEnvelopePowers();
  hostFlushesToZero = true;
  midiQueue.clear();
  prevPpq = 0;
  switchTick = 0;
  mix = dryGain = wetGain = 0;
  levelCoeff = gate::smoothingCoefficient(kLevelSeconds, sampleRate);
  restMixTarget = std::numeric_limits<float>::quiet_NaN();
  restDryTarget = restWetTarget = 0;
  incRate = 0;
  incTempo = incTicks = incTicksInverse = 0;
  subBlockLength = subBlockCountdown = gate::subBlockFrames(sampleRate, kEnvelopeFrames);
  for (float& meter : meters) meter = 0;
  linkRequested.store(false, relaxed);
  linkPattern.store(0, relaxed);
  linkTarget.store(0, relaxed);
  shownPattern.store(0, relaxed);
  shownPos.store(0, relaxed);
}

void VstXSynth::releaseEngine() {
  delete[] envelopeBuffer;
  delete[] workBuffer;
  delete[] envelopePowerTable;
  envelopeBuffer = workBuffer = envelopePowerTable = nullptr;
  envelopePowers = nullptr;
}

// The table depends on the coefficient alone; a host that sets the same rate again (most do,
// at every resume) does not wait for it to be filled again.
void VstXSynth::fillEnvelopePowers() {
  if (!envelopePowerTable || envelopeCoeff == powersCoeff) return;
  for (int k = 0; k < kPowersBefore; ++k) envelopePowerTable[k] = 1.0f;
  gate::fillEnvelopePowers(envelopePowerTable + kPowersBefore, kPowerCount, envelopeCoeff);
  powersCoeff = envelopeCoeff;
}

// ---- Stream set-up ----

// Resets meters and envelope, derives the smoothing constants and the sub-block length from the
// rate, takes the levels from the current program at once, and re-selects the program, all under
// `lock` (hosts set the rate while no audio runs; the power table takes a few microseconds). A
// rate that is not a positive number is ignored: the engine keeps running at the previous one.
void VstXSynth::setSampleRate(float rate) {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  std::lock_guard<std::mutex> guard(lock);
  for (float& meter : meters) meter = 0;
  envelope = 0;
  cachedLaneValue = 0;
  runValue = runDistance = 0;
  runFrames = 0;
  envelopeCoeff = gate::smoothingCoefficient(kEnvelopeSeconds, rate);
  fillEnvelopePowers();
  const int program = currentProgram.load(kRelaxed);
  const float* values = programs ? programs[program].values : nullptr;
  if (values) {
    dryGain = 2.0f * params::sanitized(shared::load(values[kDryLvl]));
    dryTarget.store(dryGain, kRelaxed);
  }
  levelCoeff = gate::smoothingCoefficient(kLevelSeconds, rate);
  if (values) {
    wetGain = 2.0f * params::sanitized(shared::load(values[kWetLvl]));
    wetTarget.store(wetGain, kRelaxed);
  }
  prevPpq = 0;
  AudioEffectX::setSampleRate(rate);
  subBlockLength = subBlockCountdown = gate::subBlockFrames(rate, kEnvelopeFrames);
  if (values) {
    mix = params::sanitized(shared::load(values[kDryWet]));
    mixTarget.store(mix, kRelaxed);
  }
  restMixTarget = std::numeric_limits<float>::quiet_NaN();
  if (programs) selectProgram(program);
}

// Back to the song's start with the current program's pattern, and MIDI wanted.
void VstXSynth::resume() {
  {
    std::lock_guard<std::mutex> guard(lock);
    for (float& meter : meters) meter = 0;
    songTicks = 0;
    patternAnchor = 0;
    changePending.store(false, kRelaxed);
    waitingForSwitch = false;
    playingPattern = chainStart =
        programs ? params::patternIndex(
                       shared::load(programs[currentProgram.load(kRelaxed)].values[kPattern]))
                 : 0;
    subBlockCountdown = subBlockLength;
  }
  wantEvents(1);
}

// ---- Editor hand-overs ----

// One slot: refused while the previous request waits for the audio thread. The values are
// written before the flag, which the audio thread clears after using them.
bool VstXSynth::setLinkRequest(int pattern, int target) {
  if (linkRequested.load(std::memory_order_acquire)) return false;
  if (pattern < 0 || pattern >= kNumPatterns || target < 0 || target >= kNumPatterns) return false;
  linkPattern.store(pattern, kRelaxed);
  linkTarget.store(target, kRelaxed);
  linkRequested.store(true, std::memory_order_release);
  return true;
}

void VstXSynth::fetchMeters(float* out) {
  std::lock_guard<std::mutex> guard(lock);
  for (int i = 0; i < 6; ++i) {
    if (out) out[i] = meters[i];
    meters[i] = 0;
  }
}

// ---- MIDI ----

// Replaces the queue with the list's MIDI events, sorted by frame offset.
VstInt32 VstXSynth::processEvents(VstEvents* events) {
  std::lock_guard<std::mutex> guard(lock);
  midiQueue.clear();
  if (!events) return 1;
  for (VstInt32 i = 0; i < events->numEvents && midiQueue.count < MidiQueue::kCapacity; ++i) {
    const VstEvent* event = events->events[i];
    if (!event || event->type != kVstMidiType) continue;
    midiQueue.push(*reinterpret_cast<const VstMidiEvent*>(event), selectPattern);
  }
  midiQueue.sortByOffset();
  return 1;
}

// ---- Pattern changes ----

// The requested pattern plays from now on, its time line starting at anchor.
void VstXSynth::switchToRequested(double anchor) {
  playingPattern = chainStart = gate::clampPattern(requestedPattern.load(kRelaxed));
  patternAnchor = anchor;
  changePending.store(false, kRelaxed);
  waitingForSwitch = false;
  playingLength = gate::patternLength(currentPatterns[playingPattern]);
  cachedLaneIndex = -1;
}

// Sets the playing member of the chain and the position in it from the song position.
inline void VstXSynth::resolvePlayingPattern() {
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

void VstXSynth::resolveChainedPattern() {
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
void VstXSynth::snapToGrid(double grid, double lc, bool keepPending) {
  const double start = std::trunc(songTicks * (1.0 / grid)) * grid;
  const double d = songTicks - start;
  if (d >= 0 && d < grid / 2) {
    switchToRequested(start);
    patternPos = gate::wrapMod(d, lc);
  } else {
    switchTick = gate::truncToInt32(start + grid);
    waitingForSwitch = true;
    if (!keepPending) changePending.store(false, kRelaxed);
  }
}

// Decides a pending pattern change by the snap mode of the current program: at once, or at a
// switch tick at the end of the playing pattern, at the next quarter or at the next eighth.
void VstXSynth::decidePatternChange() {
  const float snap = shared::load(programs[currentProgram.load(kRelaxed)].values[kPtnChangeSnap]);
  const int k = params::truncated(snap * 3.0f + 0.5f, -1);
  const double lc = playingLength;  // the length before the change
  switch (k) {
    case 0:  // OFF: from the new pattern's start, now
      switchToRequested(songTicks);
      patternPos = 0;
      break;
    case 1: {  // Pattern: where the playing pattern ends
      const double start = std::trunc((songTicks - patternPos) * 0.125 + 0.5) * 8;
      switchTick = gate::truncToInt32(start + lc);
      changePending.store(false, kRelaxed);
      waitingForSwitch = true;
      if (songTicks >= switchTick + 1.0) {  // that point has passed already
        patternPos = gate::wrapMod(songTicks - switchTick, lc);
        switchToRequested(switchTick);
        patternPos = gate::wrapMod(patternPos, playingLength);
      }
      break;
    }
    case 2:  // Quarter; changePending stays while it waits: decided again at every sub-block
      snapToGrid(144, lc, true);
      break;
    case 3:  // Octave: the same on the eighth-note grid
      snapToGrid(72, lc, false);
      break;
    default: break;  // the request stays pending
  }
}

// ---- Per-frame events (rare; called from the envelope loop) ----

// The pattern has played to its end: it starts again, or the chain moves on.
void VstXSynth::endOfPattern() {
  patternPos -= playingLength;
  if (gate::nextPattern(currentPatterns[playingPattern]) >= 0 && !waitingForSwitch)
    resolvePlayingPattern();
}

void VstXSynth::setSwingMap(const SwingMap& map) {
  swingMap = map;
  swingStraight = gate::isStraight(map);
}

void VstXSynth::applySwing() {
  setSwingMap(gate::makeSwingMap(swingAmount.load(kRelaxed), swingUnitTicks.load(kRelaxed)));
  swingPending.store(false, kRelaxed);
  swingArmed = false;
}

// The host's loop end: a waiting change completes, and the song position moves back.
void VstXSynth::wrapCycle(double cycleStart, double cycleEnd) {
  if (waitingForSwitch) {
    playingPattern = chainStart = gate::clampPattern(requestedPattern.load(kRelaxed));
    patternAnchor = switchTick;
    waitingForSwitch = false;
    cachedLaneIndex = -1;
  }
  songTicks -= cycleEnd - cycleStart;
  resolvePlayingPattern();
}

// The switch tick of a waiting change is reached.
void VstXSynth::takeWaitingSwitch() {
  patternAnchor = switchTick;
  playingPattern = chainStart = gate::clampPattern(requestedPattern.load(kRelaxed));
  playingLength = gate::patternLength(currentPatterns[playingPattern]);
  patternPos = gate::wrapMod(songTicks - switchTick, playingLength);
  waitingForSwitch = false;
  cachedLaneIndex = -1;
}

// ---- The steady sub-block ----

// The smoother's run at a sub-block start: taken up afresh from where the envelope is once it
// is kRebaseFrames long (its frame count then stays inside the power table).
inline void VstXSynth::renewLongRun() {
  if (runFrames >= kRebaseFrames) {
    runDistance = envelope - runValue;
    runFrames = 0;
  }
}

// A steady run of frames following lane value value with the levels at rest: a new value starts
// a new run of the smoother from where the envelope is, the same value goes on with it; both
// channels mixed, the peaks raised.
TM1_ALWAYS_INLINE void VstXSynth::mixSteadyFrames(const float* left, const float* right,
                                                  float* outLeft, float* outRight, int frames,
                                                  float value, float& inputPeak,
                                                  float& outputPeak) {
  if (TM1_UNLIKELY(value != runValue)) {
    runDistance = envelope - value;
    runValue = value;
    runFrames = 0;
  }
  envelope = kernels::mixSteadyRun(left, right, outLeft, outRight, frames, runValue, runDistance,
                                   envelopePowers + runFrames, (1.0f - mix) * dryGain,
                                   wetGain * mix, inputPeak, outputPeak);
  runFrames += frames;
}

// A steady sub-block whose lane index goes from firstIndex at its first frame (lane value
// firstValue) to lastIndex = firstIndex + 1 at its last: two runs, found without a search in
// the common case and mixed without loops whose length depends on where the first run ends (so
// that nothing waits for that to be known). Computes what renderEnvelope and mixSubBlock give
// for it; answers 0, with nothing changed, for any sub-block that is not this case.
#if defined(__GNUC__)
__attribute__((noinline))  // rare next to the one-run sub-block; kept out of its loop
#endif
int VstXSynth::twoSteadyRuns(const float* left, const float* right, float* outLeft,
                             float* outRight, int frames, double inc, bool cycle,
                             double cycleEnd, float& inputPeak, float& outputPeak,
                             int firstIndex, float firstValue, int lastIndex) {
  if (!swingStraight || lastIndex != firstIndex + 1 || !(inc > 0) || frames > kTwoRunsMaxFrames)
    return 0;
  const double pos = patternPos;
  const double song = songTicks;
  // The first run ends where the position reaches the next whole tick: a guess from the frames
  // per tick. The positions on both sides of it, and at the sub-block's end, confirm it and the
  // second run's index by comparisons alone when none lies close to a whole tick; otherwise the
  // indices there decide.
  const double invInc = inc == incTicks ? incTicksInverse : 1.0 / inc;
  const double next = lastIndex;
  const double toNext = (next - pos) * invInc;
  int first = toNext >= 1.0 && toNext < frames ? static_cast<int>(toNext) + 1 : frames - 1;
  if (first > frames - 1) first = frames - 1;
  double pos1 = gate::advancedBy(pos, inc, first);
  if (!((first == 1 || gate::advancedBy(pos, inc, first - 1) < next - 2e-9) &&
        gate::surelyStraightIndex(pos1, lastIndex) &&
        (first == frames - 1 ||
         gate::advancedBy(pos1, inc, frames - first - 1) < next + 1 - 2e-9))) {
    first = gate::twoRunSplit(swingMap, pos, inc, firstIndex, frames);
    if (first == 0) return 0;
    pos1 = gate::advancedBy(pos, inc, first);
  }
  const int second = frames - first;
  const double endPos = gate::advancedBy(pos1, inc, second);
  const double endSong = gate::advancedBy(gate::advancedBy(song, inc, first), inc, second);
  if (!(endPos < playingLength)) return 0;
  if (cycle && endSong >= cycleEnd) return 0;

  const float secondValue = gate::laneValue(shared::load(currentPatterns[playingPattern].lanes[0][lastIndex]));
  const float wm = wetGain * mix;
  const float dryPart = (1.0f - mix) * dryGain;
  const float* const powers = envelopePowers;
  // The runs of the smoother as renderEnvelope takes them: the first goes on with the current
  // run unless its value is new; the second starts afresh where the first ends unless it
  // follows the same value, and then the two are one run.
  float v1 = runValue, d1 = runDistance;
  int k1 = runFrames;
  if (firstValue != v1) {
    d1 = envelope - firstValue;
    v1 = firstValue;
    k1 = 0;
  }
  if (secondValue == v1) {
    envelope = kernels::mixSteadyRun(left, right, outLeft, outRight, frames, v1, d1,
                                     powers + k1, dryPart, wm, inputPeak, outputPeak);
    runValue = v1;
    runDistance = d1;
    runFrames = k1 + frames;
  } else {
    const float env1 = v1 + d1 * powers[k1 + first - 1];
    const float d2 = env1 - secondValue;
    kernels::mixTwoRuns(left, right, outLeft, outRight, frames, first, v1, d1, secondValue, d2,
                        powers + k1, powers, dryPart, wm, inputPeak, outputPeak);
    envelope = secondValue + d2 * powers[second - 1];
    runValue = secondValue;
    runDistance = d2;
    runFrames = second;
  }
  patternPos = endPos;
  songTicks = endSong;
  cachedLaneValue = secondValue;
  cachedLaneIndex = lastIndex;
  return frames;
}

// The common sub-block in one pass, without the envelope buffer: no swing change or waiting
// switch, levels at their targets, separate buffers, and one run of renderEnvelope (the same
// lane index up to the last frame, no pattern end and no loop end reached). It computes exactly
// what renderEnvelope and mixSubBlock give for it (the same operations in the same order on the
// same values; the peaks are maxima, which do not depend on the order) and answers frames.
// A sub-block whose lane index changes once goes to twoSteadyRuns; any other answers 0 and is
// left untouched for the general path.
TM1_ALWAYS_INLINE  // one call site, in the loop of every processing call
int VstXSynth::steadySubBlock(const float* left, const float* right, float* outLeft,
                              float* outRight, int frames, double inc, bool cycle,
                              double cycleEnd, float& inputPeak, float& outputPeak,
                              int expectedIndex) {
  if (swingArmed || waitingForSwitch || !(inc >= 0) || frames < 1) return 0;
  const float m = mix, d = dryGain, w = wetGain;
  {
    // The targets are read once: the parameter side may change them at any time.
    const float rawMix = mixTarget.load(kRelaxed), rawDry = dryTarget.load(kRelaxed),
                rawWet = wetTarget.load(kRelaxed);
    if (!(rawMix == restMixTarget && rawDry == restDryTarget && rawWet == restWetTarget)) {
      if (!kernels::levelsSettled(m, kernels::levelTarget(rawMix, 1.0f), d,
                                  kernels::levelTarget(rawDry, 2.0f), w,
                                  kernels::levelTarget(rawWet, 2.0f), levelCoeff))
        return 0;
      restMixTarget = rawMix;
      restDryTarget = rawDry;
      restWetTarget = rawWet;
    }
  }
  const bool straight = swingStraight;
  const double pos = patternPos;
  const double song = songTicks;
  // Positions only grow with the frame (inc >= 0), so the last one decides for the run.
  if (!(gate::advancedBy(pos, inc, frames) < playingLength)) return 0;
  if (cycle && gate::advancedBy(song, inc, frames) >= cycleEnd) return 0;
  // The lane value is read afresh, at the index the previous frames read: almost always the
  // index of this frame too, and then the value needs nothing of the position's arithmetic (the
  // processor goes on with it while the index is confirmed).
  const float* const lane = currentPatterns[playingPattern].lanes[0];
  const bool known = expectedIndex >= 0 && expectedIndex < kLaneTicks;
  float value = gate::laneValue(shared::load(lane[known ? expectedIndex : 0]));
  const int index = gate::laneIndex(swingMap, straight, pos);
  if (TM1_UNLIKELY(index != expectedIndex)) value = gate::laneValue(shared::load(lane[index]));
  // One run to the sub-block's end: the index the same up to its last frame (a change at the
  // frame after it does not shorten the run).
  if (frames > 1) {
    const int last = gate::laneIndex(swingMap, straight, gate::advancedBy(pos, inc, frames - 1));
    if (last != index) {
      return twoSteadyRuns(left, right, outLeft, outRight, frames, inc, cycle, cycleEnd,
                           inputPeak, outputPeak, index, value, last);
    }
  }

  mixSteadyFrames(left, right, outLeft, outRight, frames, value, inputPeak, outputPeak);
  patternPos = gate::advancedBy(pos, inc, frames);
  songTicks = gate::advancedBy(song, inc, frames);
  cachedLaneValue = value;
  cachedLaneIndex = index;
  return frames;
}

// A call of two sub-blocks (the second one starting inside it) whose sub-block start decides
// nothing: no MIDI event inside the call, no pattern or swing change pending, the smoother's run
// not due to be taken up afresh, and the steady conditions of steadySubBlock with one lane index
// throughout. It computes what the two sub-blocks give one after the other (the positions are
// advanced sub-block by sub-block, the smoother's run goes on across the start) and answers
// true; otherwise it changes nothing and answers false.
inline bool VstXSynth::steadyCall(const float* left, const float* right, float* outLeft,
                                  float* outRight, int frames, double inc, bool cycle,
                                  double cycleEnd, float& inputPeak, float& outputPeak) {
  const int first = subBlockCountdown;  // frames of the first sub-block
  const int second = frames - first;
  if (swingPending.load(kAcquire) || changePending.load(kAcquire) || swingArmed || waitingForSwitch || !(inc >= 0)) return false;
  if (const QueuedEvent* event = midiQueue.next())
    if (event->deltaFrames != -1 && event->deltaFrames < frames) return false;
  const int startFrames = runFrames >= kRebaseFrames ? 0 : runFrames;
  if (startFrames + first >= kRebaseFrames) return false;
  if (!(mixTarget.load(kRelaxed) == restMixTarget && dryTarget.load(kRelaxed) == restDryTarget &&
        wetTarget.load(kRelaxed) == restWetTarget))
    return false;
  const double pos = patternPos, song = songTicks;
  const double pos1 = gate::advancedBy(pos, inc, first);
  const double song1 = gate::advancedBy(song, inc, first);
  const double endPos = gate::advancedBy(pos1, inc, second);
  const double endSong = gate::advancedBy(song1, inc, second);
  if (!(endPos < playingLength)) return false;
  if (cycle && endSong >= cycleEnd) return false;
  // One index from the first frame to the last (the index only grows with the position).
  const int index = gate::laneIndex(swingMap, swingStraight, pos);
  if (gate::laneIndex(swingMap, swingStraight, gate::advancedBy(pos1, inc, second - 1)) != index)
    return false;

  // The first sub-block's start, as the processing loop takes it; the run then goes on across
  // the second's.
  renewLongRun();
  const float value = gate::laneValue(shared::load(currentPatterns[playingPattern].lanes[0][index]));
  mixSteadyFrames(left, right, outLeft, outRight, frames, value, inputPeak, outputPeak);
  patternPos = endPos;
  songTicks = endSong;
  cachedLaneValue = value;
  cachedLaneIndex = index;
  subBlockCountdown = subBlockLength - second;
  if (subBlockCountdown <= 0) subBlockCountdown = subBlockLength;
  return true;
}

// The sub-blocks of one call, in the order of the processing rules: MIDI events, the decisions
// at each sub-block start, the steady path or the general one, and the call's peaks into the
// meters. Compiled once for separate buffers and once for buffers that share memory, so that
// neither pays for the other's tests frame by frame.
template <bool kSeparate>
void VstXSynth::runSubBlocks(float** inputs, float** outputs, int frames, bool inPlace,
                             double inc, bool cycle, double cycleStart, double cycleEnd) {
  float inputPeak = 0, outputPeak = 0;
  if (!kSeparate)
    inputPeak = kernels::peakOf(inputs[1], frames, kernels::peakOf(inputs[0], frames, 0.0f));
  float* const workLeft = workBuffer;
  float* const workRight = workBuffer + kEnvelopeFrames;
  int pos = 0;
  int remaining = frames;
  // A short call across a sub-block start with nothing to decide there: in one pass.
  if (kSeparate && frames > subBlockCountdown && frames - subBlockCountdown <= subBlockLength &&
      steadyCall(inputs[0], inputs[1], outputs[0], outputs[1], frames, inc, cycle, cycleEnd,
                 inputPeak, outputPeak))
    remaining = 0;
  while (remaining > 0) {
    int n = remaining < subBlockCountdown ? remaining : subBlockCountdown;

    // MIDI events end a sub-block; those at this frame apply before it.
    if (const QueuedEvent* event = midiQueue.next()) {
      if (event->deltaFrames != -1) {
        if (event->deltaFrames <= pos) {
          ++midiQueue.readIndex;
          if (event->apply) event->apply(*this, *event);
          continue;
        }
        if (event->deltaFrames - pos < n) n = event->deltaFrames - pos;
      }
    }

    const float* left = inputs[0] + pos;
    const float* right = inputs[1] + pos;
    if (inPlace) {
      std::memcpy(workLeft, left, n * sizeof(float));
      std::memcpy(workRight, right, n * sizeof(float));
      left = workLeft;
      right = workRight;
    }

    // Decisions are taken at sub-block starts.
    const int previousIndex = cachedLaneIndex;
    cachedLaneIndex = -1;
    renewLongRun();
    if (swingPending.load(kAcquire)) {
      swingApplyTick = gate::swingBoundary(patternPos, swingMap, playingLength);
      swingArmed = true;
    }
    if (changePending.load(kAcquire)) decidePatternChange();

    // The common case in one pass; any other takes the general path.
    const bool steady = kSeparate && steadySubBlock(left, right, outputs[0] + pos,
                                                    outputs[1] + pos, n, inc, cycle, cycleEnd,
                                                    inputPeak, outputPeak, previousIndex);
    if (!steady) {
      const bool flat = renderEnvelope(n, inc, cycle, cycleStart, cycleEnd);
      mixSubBlock(left, right, outputs[0] + pos, outputs[1] + pos, n, flat,
                  kSeparate ? &inputPeak : nullptr, kSeparate ? &outputPeak : nullptr);
    }

    subBlockCountdown -= n;
    if (subBlockCountdown <= 0) subBlockCountdown = subBlockLength;
    pos += n;
    remaining -= n;
  }

  if (!kSeparate)
    outputPeak = kernels::peakOf(outputs[1], frames, kernels::peakOf(outputs[0], frames, 0.0f));
  if (meters[0] < inputPeak) meters[0] = inputPeak;
  if (meters[3] < outputPeak) meters[3] = outputPeak;
}

// ---- Processing ----

void VstXSynth::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processReplacing(inputs, outputs, sampleFrames);  // overwrites, as processReplacing does
}

// The gated stereo block. Without time information, or with a tempo of 0, the outputs are left
// as the host had them.
void VstXSynth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  ScopedFlushToZero flushToZero(hostFlushesToZero);
  std::lock_guard<std::mutex> guard(lock);
  if (!envelopeBuffer || !workBuffer || !envelopePowers || !currentPatterns || !programs) return;
  if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;

  const VstTimeInfo* time = getTimeInfo(kTimeFilter);
  if (!time || time->tempo == 0) return;
  // A tempo or position that is not a usable number is treated like no time information.
  const double tempo = time->tempo;
  const double ppq = time->ppqPos;
  if (!(tempo > 0) || !std::isfinite(tempo) || !std::isfinite(ppq)) return;

  // Ticks per frame; the gate stands still when Transport is Stop and the host is stopped.
  if (tempo != incTempo || sampleRate != incRate) {
    incTempo = tempo;
    incRate = sampleRate;
    incTicks = 144.0 / ((sampleRate / tempo) * 60.0);
    incTicksInverse = 1.0 / incTicks;
  }
  double inc = incTicks;
  const VstInt32 flags = time->flags;
  if (shared::load(programs[currentProgram.load(kRelaxed)].values[kTransport]) < 0.5f &&
      !(flags & (kVstTransportPlaying | kVstTransportRecording)))
    inc = 0;

  // Follow the host's position; a jump completes a pending or waiting change at once.
  const double hostTicks = ppq * 144.0;
  if (ppq != prevPpq) {
    const bool jump = std::fabs(songTicks - hostTicks) > kJumpTicks;
    songTicks = hostTicks;
    if (jump && (changePending.load(kAcquire) || waitingForSwitch)) {
      playingPattern = chainStart = gate::clampPattern(requestedPattern.load(kRelaxed));
      patternAnchor = switchTick;
      changePending.store(false, kRelaxed);
      waitingForSwitch = false;
    }
  }
  prevPpq = ppq;

  // The host's loop, when it gives one. A loop that does not run forward is no loop.
  bool cycle = false;
  double cycleStart = 0, cycleEnd = 0;
  if (flags & kVstCyclePosValid) {
    cycleStart = time->cycleStartPos * 144.0;
    cycleEnd = time->cycleEndPos * 144.0;
    cycle = std::isfinite(cycleStart) && std::isfinite(cycleEnd) && cycleEnd > cycleStart;
  }

  // The editor's link request: the chain restarts from the playing pattern where it is now.
  if (linkRequested.load(std::memory_order_acquire)) {
    patternAnchor = std::trunc(songTicks - patternPos);
    chainStart = playingPattern;
    shared::store(currentPatterns[linkPattern.load(kRelaxed)].nextLink,
                  static_cast<uint8_t>(linkTarget.load(kRelaxed) + 1));
    linkRequested.store(false, std::memory_order_release);
  }

  resolvePlayingPattern();

  if (subBlockLength < 1) subBlockLength = 1;
  if (subBlockCountdown < 1 || subBlockCountdown > subBlockLength)
    subBlockCountdown = subBlockLength;

  // Outputs that share memory with the inputs (in-place processing) get the input through the
  // work buffer, so that no output sample is written before the inputs it needs are read.
  const int frames = sampleFrames > 0 ? sampleFrames : 0;
  const bool inPlace = overlaps(outputs[0], inputs[0], frames) ||
                       overlaps(outputs[0], inputs[1], frames) ||
                       overlaps(outputs[1], inputs[0], frames) ||
                       overlaps(outputs[1], inputs[1], frames);
  // The peaks of the whole call are those of its sub-blocks together. With separate buffers
  // the mix takes them as it goes; otherwise the input's is taken before any output is written
  // and the output's from what the outputs hold at the end.
  const bool separate = !inPlace && !overlaps(outputs[0], outputs[1], frames);
  if (separate)
    runSubBlocks<true>(inputs, outputs, frames, false, inc, cycle, cycleStart, cycleEnd);
  else
    runSubBlocks<false>(inputs, outputs, frames, inPlace, inc, cycle, cycleStart, cycleEnd);
  shownPattern.store(playingPattern, kRelaxed);
  shownPos.store(patternPos, kRelaxed);
}
