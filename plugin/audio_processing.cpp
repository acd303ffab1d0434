// The host-facing side of processing: the processing call with its float mode, lock and time
// information, the MIDI input, sample rate, resume, and the two hand-overs with the editor. The
// engine itself is GateEngine (gate_engine.h).
//
// Nothing here allocates, waits on anything but `lock`, or calls the system while audio runs.
#include <cmath>
#include <cstring>
#include <mutex>

#include "host/platform/flush_to_zero.h"
#include "plugin/vstxsynth.h"

namespace {

// Time information asked for: ppq position, tempo, cycle positions, and bit 0.
constexpr VstInt32 kTimeFilter = kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid | 1;
constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

// ---- Stream set-up ----

// Resets meters and envelope, derives the smoothing constants and the sub-block length from the
// rate, takes the levels from the current program at once, and re-selects the program, all under
// `lock` (hosts set the rate while no audio runs; the power tables take a few microseconds). The
// engine's buffers for the rate's sub-blocks are allocated before the lock is taken and the old
// ones freed after it is left. A rate that is not a positive number, or whose buffers cannot be
// allocated, is ignored: the engine keeps running at the previous one.
void VstXSynth::setSampleRate(float rate) {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  GateEngine::SubBlockBuffers spare;
  if (!prepareEngineBuffers(rate, spare)) return;
  std::lock_guard<std::mutex> guard(lock);
  if (spare.ok()) engine.useBuffers(spare);
  // Another thread's rate came in between (hosts set it from one thread): this one is dropped.
  if (engine.bufferFrames() != GateEngine::subBlockFramesFor(rate)) return;
  const int program = currentProgram.load(kRelaxed);
  engine.setSampleRate(rate, programs ? &programs[program] : nullptr);
  AudioEffectX::setSampleRate(rate);
  if (programs) selectProgram(program);
}

bool VstXSynth::prepareEngineBuffers(float rate, GateEngine::SubBlockBuffers& spare) {
  const int frames = GateEngine::subBlockFramesFor(rate);
  {
    std::lock_guard<std::mutex> guard(lock);
    if (engine.bufferFrames() == frames) return true;
  }
  spare = GateEngine::SubBlockBuffers::forFrames(frames);
  return spare.ok();
}

// Back to the song's start with the current program's pattern, and MIDI wanted.
void VstXSynth::resume() {
  {
    std::lock_guard<std::mutex> guard(lock);
    engine.resume(programs ? &programs[currentProgram.load(kRelaxed)] : nullptr);
  }
  wantEvents(1);
}

// ---- Editor hand-overs ----

bool VstXSynth::setLinkRequest(int pattern, int target) {
  return engine.setLinkRequest(pattern, target);
}

bool VstXSynth::replaceLinkRequest(int pattern, int link) {
  return engine.replaceLinkRequest(pattern, link);
}

void VstXSynth::fetchMeters(float* out) {
  std::lock_guard<std::mutex> guard(lock);
  engine.takeMeters(out);
}

// ---- MIDI ----

// Replaces the queue with the list's MIDI events, sorted by frame offset.
VstInt32 VstXSynth::processEvents(VstEvents* events) {
  std::lock_guard<std::mutex> guard(lock);
  engine.queueEvents(events);
  return 1;
}

// ---- Processing ----

void VstXSynth::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processReplacing(inputs, outputs, sampleFrames);  // overwrites, as processReplacing does
}

// The gated stereo block. Without time information, or with a tempo or position that is not a
// usable number (0, negative, NaN, infinite), the gate does not run and the input passes
// unchanged: in place that leaves the buffers as they are, and separate output buffers get the
// input rather than keep whatever they held before.
template <bool kAskHost>
inline void VstXSynth::processBlock(float** inputs, float** outputs, VstInt32 sampleFrames,
                                    const VstTimeInfo* info) {
  ScopedFlushToZero flushToZero(hostFlushesToZero);
  std::lock_guard<std::mutex> guard(lock);
  if (!programs) return;
  if (kAskHost) info = getTimeInfo(kTimeFilter);
  if (!info || !(info->tempo > 0) || !std::isfinite(info->tempo) || !std::isfinite(info->ppqPos)) {
    if (inputs && outputs && sampleFrames > 0)
      for (int c = 0; c < 2; ++c)
        if (inputs[c] && outputs[c] && outputs[c] != inputs[c])
          std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(sampleFrames));
    return;
  }
  HostTime time;
  time.tempo = info->tempo;
  time.ppqPos = info->ppqPos;
  time.hostRunning = (info->flags & (kVstTransportPlaying | kVstTransportRecording)) != 0;
  time.cycleValid = (info->flags & kVstCyclePosValid) != 0;
  time.cycleStartPos = info->cycleStartPos;
  time.cycleEndPos = info->cycleEndPos;
  engine.process(inputs, outputs, sampleFrames, time);
}

void VstXSynth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  processBlock<true>(inputs, outputs, sampleFrames, nullptr);
}

void VstXSynth::processWithTime(float** inputs, float** outputs, VstInt32 sampleFrames,
                                const VstTimeInfo* info) {
  processBlock<false>(inputs, outputs, sampleFrames, info);
}
