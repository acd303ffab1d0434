// The processing call: the host's time, a jump or a link request, then the call cut into
// sub-blocks, each taking the fast paths (fast_paths.h, compiled into the loop here, and
// fast_paths.cpp) or the general one (general_path.cpp).
//
// Nothing here allocates, waits on anything, or calls the system while audio runs.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plugin/engine_values.h"
#include "plugin/fast_paths.h"
#include "plugin/gate_engine.h"
#include "plugin/gate_envelope.h"
#include "plugin/mix_kernels.h"
#include "plugin/parameter_values.h"
#include "plugin/pattern_resolution.h"
#include "plugin/shared_value.h"

namespace {

constexpr double kJumpTicks = 0.95;
constexpr auto kAcquire = std::memory_order_acquire;

// Whether [a, a + count) and [b, b + count) share a sample.
bool overlaps(const float* a, const float* b, int count) {
  const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(float);
  return x < y + bytes && y < x + bytes;
}

}  // namespace

// ---- The sub-blocks of a call ----

// The sub-blocks of one call, in the order of the processing rules: MIDI events, the decisions
// at each sub-block start, the steady path or the general one, and the call's peaks into the
// meters. Compiled once for separate buffers and once for buffers that share memory, so that
// neither pays for the other's tests frame by frame.
template <bool kSeparate>
TM1_ALWAYS_INLINE  // two call sites, in the processing call below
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

    // The countdown over the frames done, sub-block by sub-block (most often inside this one).
    if (done < subBlockCountdown) {
      subBlockCountdown -= done;
    } else {
      // The frames past this sub-block's end: whole sub-blocks, then part of the next one.
      int past = done - subBlockCountdown;
      while (past >= subBlockLength) past -= subBlockLength;
      subBlockCountdown = subBlockLength - past;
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
  if (!inputs || !outputs) return;
  // Outputs that are exactly the inputs (in-place processing) go through the same kernels as
  // separate buffers: each reads its inputs before it stores to the same index. Outputs that
  // share memory with the inputs in any other way get the input through the work buffer, so
  // that no output sample is written before the inputs it needs are read. Hosts hand the same
  // buffers call after call: the layout (and that no buffer is missing) is worked out again
  // only when the buffers or the frame count differ from the last call's.
  const int frames = sampleFrames > 0 ? sampleFrames : 0;
  BufferLayout& layout = lastLayout;
  if (inputs[0] != layout.in[0] || inputs[1] != layout.in[1] || outputs[0] != layout.out[0] ||
      outputs[1] != layout.out[1] || frames != layout.frames) {
    if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    const bool exactlyInPlace = outputs[0] == inputs[0] && outputs[1] == inputs[1] &&
                                !overlaps(inputs[0], inputs[1], frames);
    layout.inPlace = overlaps(outputs[0], inputs[0], frames) ||
                     overlaps(outputs[0], inputs[1], frames) ||
                     overlaps(outputs[1], inputs[0], frames) ||
                     overlaps(outputs[1], inputs[1], frames);
    // The peaks of the whole call are those of its sub-blocks together. With separate buffers
    // the mix takes them as it goes; otherwise the input's is taken before any output is written
    // and the output's from what the outputs hold at the end.
    layout.separate =
        exactlyInPlace || (!layout.inPlace && !overlaps(outputs[0], outputs[1], frames));
    layout.in[0] = inputs[0];
    layout.in[1] = inputs[1];
    layout.out[0] = outputs[0];
    layout.out[1] = outputs[1];
    layout.frames = frames;
  }
  const double tempo = time.tempo;
  const double ppq = time.ppqPos;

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
  // The byte is stored before the slot empties; a request the editor replaced meanwhile is
  // stored in its turn (the last one stored wins, as the editor meant).
  int request = targets.linkRequest.load(std::memory_order_acquire);
  if (request != EngineTargets::kNoLinkRequest) {
    patternAnchor = std::trunc(songTicks - patternPos);
    chainStart = playingPattern;
    do {
      const int pattern = request / 256, link = request % 256;
      if (pattern >= 0 && pattern < kNumPatterns && link <= kNumPatterns)
        shared::store(currentPatterns[pattern].nextLink, static_cast<uint8_t>(link));
    } while (!targets.linkRequest.compare_exchange_weak(request, EngineTargets::kNoLinkRequest,
                                                        std::memory_order_acq_rel,
                                                        std::memory_order_acquire));
  }

  resolvePlayingPattern();

  if (subBlockLength < 1) subBlockLength = 1;
  if (subBlockCountdown < 1 || subBlockCountdown > subBlockLength)
    subBlockCountdown = subBlockLength;

  if (layout.separate)
    runSubBlocks<true>(inputs, outputs, frames, false, timeline);
  else
    runSubBlocks<false>(inputs, outputs, frames, layout.inPlace, timeline);
  publishPlayState(playingPattern, patternPos);
}
