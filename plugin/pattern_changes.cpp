// Pattern changes: the requested pattern taking over, the playing member of a chain, the snap
// rules that decide when a change happens, and the rare per-frame events of the envelope loop
// (pattern end, swing boundary, the host's loop end, a switch tick).
#include <cmath>

#include "plugin/engine_values.h"
#include "plugin/gate_engine.h"
#include "plugin/gate_envelope.h"
#include "plugin/parameter_values.h"
#include "plugin/pattern_resolution.h"
#include "plugin/shared_value.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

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
