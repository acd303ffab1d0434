// The playing member of the chain and the position in it, resolved from the song position: inline,
// as every processing call resolves it once before its sub-blocks (sub_block_driver.cpp) and the
// rare per-frame events again (pattern_changes.cpp). A chain that links on is followed out of line
// (resolveChainedPattern, pattern_changes.cpp).
#pragma once

#include "plugin/gate_engine.h"
#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"  // TM1_UNLIKELY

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
  // The position is taken with the last call's length, which the pattern almost always still
  // has, and again in the rare call where it changed: the remainder then no longer waits for the
  // pattern record's bytes to be read and multiplied out, and the sub-block's lane reads that
  // follow from it start that much earlier.
  const int length = gate::patternLength(pattern);
  const int lastLength = playingLength;
  patternPos = gate::wrapModFromLength(songTicks - patternAnchor, lastLength, passCount);
  if (TM1_UNLIKELY(length != lastLength)) {
    playingLength = length;
    patternPos = gate::wrapModFromLength(songTicks - patternAnchor, length, passCount);
  }
}

