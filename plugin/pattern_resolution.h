// The playing member of the chain and the position in it, resolved from the song position: inline,
// as every processing call resolves it once before its sub-blocks (sub_block_driver.cpp) and the
// rare per-frame events again (pattern_changes.cpp). A chain that links on is followed out of line
// (resolveChainedPattern, pattern_changes.cpp).
#pragma once

#include "plugin/gate_engine.h"
#include "plugin/gate_envelope.h"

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

