// The host's state chunk: the whole bank, or the current program, as the records' own bytes.
#include <cstring>
#include <memory>
#include <new>

#include "plugin/parameter_values.h"
#include "plugin/shared_value.h"
#include "plugin/vstxsynth.h"

namespace {

// Stores a record that arrived from outside (a host chunk or the default bank) into the live
// bank in the shape the engine and the editor rely on, value by value, so that no reader ever
// sees a value as it came. Values the editor produces pass unchanged; the others are rewritten
// once here, so that every later reader sees the same reading:
//   - a parameter value outside 0..1 is pinned to the range, a NaN becomes 0;
//   - a name without its terminator is cut at 63 characters;
//   - a stepKind other than 0 and 1 becomes 0 (eighth-note steps);
//   - a stepCount of 0 becomes 1 (a pattern is at least one step long);
//   - a nextLink above 16 becomes 0 (no next pattern);
//   - a lane value that is not finite becomes 0 (the engine reads it as a closed gate anyway);
//   - a gate value (lane 0) outside 0..1 is pinned to that range: the editor draws nothing else,
//     and a damaged record must not turn the gate into an amplifier of up to +120 dB.
// Lanes 1 and 2 do not reach the audio; their finite values are kept as they are.
uint8_t stepKindOf(uint8_t raw) { return raw > 1 ? uint8_t{0} : raw; }
uint8_t stepCountOf(uint8_t raw) { return raw == 0 ? uint8_t{1} : raw; }
uint8_t nextLinkOf(uint8_t raw) { return raw > kNumPatterns ? uint8_t{0} : raw; }
float spareLaneValueOf(float raw) { return __builtin_isfinite(raw) ? raw : 0.0f; }

void storeSanitizedProgram(ProgramRecord& live, const ProgramRecord& raw) {
  for (int i = 0; i < kNumParams; ++i)
    shared::store(live.values[i], params::sanitized(raw.values[i]));
  for (int i = 0; i < kProgramNameSize - 1; ++i) shared::store(live.name[i], raw.name[i]);
  shared::store(live.name[kProgramNameSize - 1], '\0');
  for (int p = 0; p < kNumPatterns; ++p) {
    const PatternRecord& from = raw.patterns[p];
    PatternRecord& to = live.patterns[p];
    shared::store(to.stepKind, stepKindOf(from.stepKind));
    shared::store(to.stepCount, stepCountOf(from.stepCount));
    shared::store(to.subdivisions, from.subdivisions);
    shared::store(to.nextLink, nextLinkOf(from.nextLink));
    for (int t = 0; t < kLaneTicks; ++t)
      shared::store(to.lanes[0][t], params::sanitized(from.lanes[0][t]));
    for (int lane = 1; lane < kNumLanes; ++lane)
      for (int t = 0; t < kLaneTicks; ++t)
        shared::store(to.lanes[lane][t], spareLaneValueOf(from.lanes[lane][t]));
  }
}

}  // namespace

// Hands the host a copy of the bank, or of the current program; it stays valid until the next
// call. The copy is read value by value from the live bank, which the audio side and the editor
// may change meanwhile. Its buffer is allocated at the first call (many hosts never ask, or only
// when a song is saved); without memory for it the answer is 0.
VstInt32 VstXSynth::getChunk(void** data, bool isPreset) {
  if (!programs || !data) return 0;
  std::lock_guard<std::mutex> guard(chunkLock);
  if (!chunkBuffer) chunkBuffer = new (std::nothrow) ProgramRecord[kNumPrograms];
  if (!chunkBuffer) return 0;
  if (isPreset) {  // only the record handed over is copied
    const int program = currentProgram.load(std::memory_order_relaxed);
    loadSharedProgram(programs[program], chunkBuffer[program]);
    *data = &chunkBuffer[program];
    return kProgramRecordSize;
  }
  for (int p = 0; p < kNumPrograms; ++p) loadSharedProgram(programs[p], chunkBuffer[p]);
  *data = chunkBuffer;
  return kBankSize;
}

void VstXSynth::sanitizeProgramsInPlace() {
  if (!programs) return;
  // The rules of storeSanitizedProgram. No other thread has the bank yet, so the accesses are
  // plain ones, which the compiler takes several values at a time.
  for (int p = 0; p < kNumPrograms; ++p) {
    ProgramRecord& program = programs[p];
    for (float& value : program.values) value = params::sanitized(value);
    program.name[kProgramNameSize - 1] = '\0';
    for (PatternRecord& pattern : program.patterns) {
      pattern.stepKind = stepKindOf(pattern.stepKind);
      pattern.stepCount = stepCountOf(pattern.stepCount);
      pattern.nextLink = nextLinkOf(pattern.nextLink);
      for (float& value : pattern.lanes[0]) value = params::sanitized(value);
      for (int lane = 1; lane < kNumLanes; ++lane)
        for (float& value : pattern.lanes[lane]) value = spareLaneValueOf(value);
    }
  }
}

// Takes a bank or a program of exactly the record size; any other size changes nothing. Each
// value is brought into shape before it goes into the live bank, so the audio side never reads
// one as it came; a program chunk lands in the program that was current when the call began, as
// a whole, even if another thread selects a program meanwhile.
// The current program is then selected again so that the engine follows the new contents.
VstInt32 VstXSynth::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  if (!programs || !data) return 0;
  const int first = isPreset ? currentProgram.load(std::memory_order_relaxed) : 0;
  const int count = isPreset ? 1 : kNumPrograms;
  if (byteSize != count * kProgramRecordSize) return 0;
  std::unique_ptr<ProgramRecord> staged(new (std::nothrow) ProgramRecord);
  if (!staged) return 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int p = 0; p < count; ++p) {
    // Host data need not be aligned for the record's floats: copied into a record first.
    std::memcpy(staged.get(), bytes + static_cast<size_t>(p) * kProgramRecordSize,
                kProgramRecordSize);
    storeSanitizedProgram(programs[first + p], *staged);
  }
  setProgram(currentProgram.load(std::memory_order_relaxed));
  return 1;
}
