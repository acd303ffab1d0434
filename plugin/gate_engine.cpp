// The gate engine's set-up: its buffers, the values of a new or reset engine, the program and
// the stream it plays (sample rate, resume), the editor's hand-overs and the MIDI queue. The call
// tree of a processing call and the words used throughout are in gate_engine.h.
#include "plugin/gate_engine.h"

#include <new>
#include <utility>

#include "host/vst/aeffect.h"
#include "plugin/engine_values.h"
#include "plugin/gate_envelope.h"
#include "plugin/parameter_values.h"
#include "plugin/shared_value.h"

namespace {

constexpr double kEnvelopeSeconds = 0.002;  // a gate step settles to 0.1 % in 2 ms
constexpr double kLevelSeconds = 0.05;      // level changes settle to 0.1 % in 50 ms
constexpr auto kRelaxed = std::memory_order_relaxed;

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
  targets.linkRequest.store(EngineTargets::kNoLinkRequest, kRelaxed);
  shownPattern.store(0, kRelaxed);
  shownPos.store(0, kRelaxed);
}

void GateEngine::startStraight() {
  targets.swingPending.store(false, kRelaxed);
  setSwingMap(SwingMap{});
  targets.linkRequest.store(EngineTargets::kNoLinkRequest, kRelaxed);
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

// One slot: refused while the previous request waits for the audio thread, which stores the
// byte and only then empties the slot (release). A replacement swaps the waiting word for one
// of the same pattern; when the audio thread has taken the request meanwhile, the swap fails
// and the slot, seen empty (acquire), says that its store is done.
bool GateEngine::setLinkRequest(int pattern, int target) {
  if (pattern < 0 || pattern >= kNumPatterns || target < 0 || target >= kNumPatterns) return false;
  int expected = EngineTargets::kNoLinkRequest;
  return targets.linkRequest.compare_exchange_strong(expected, pattern * 256 + target + 1,
                                                     std::memory_order_acq_rel,
                                                     std::memory_order_acquire);
}

bool GateEngine::replaceLinkRequest(int pattern, int link) {
  if (pattern < 0 || pattern >= kNumPatterns || link < 0 || link > kNumPatterns) return false;
  int waiting = targets.linkRequest.load(std::memory_order_acquire);
  while (waiting != EngineTargets::kNoLinkRequest && waiting / 256 == pattern) {
    if (targets.linkRequest.compare_exchange_weak(waiting, pattern * 256 + link,
                                                  std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
      return true;
  }
  return false;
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

