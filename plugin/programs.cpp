// Program selection, program names, copying a program and the default state of a program.
#include <cstring>
#include <memory>
#include <new>

#include "plugin/parameter_values.h"
#include "plugin/shared_value.h"
#include "plugin/vstxsynth.h"

namespace {

constexpr float kDefaultValues[kNumParams] = {0.0f, 0.75f, 0.5f, 0.0f, 0.0f, 0.25f, 0.5f, 1.0f};

// Copies a name of the live bank into a host buffer of size bytes, cut there and always
// terminated, even when the stored name lacks its terminator.
void copyName(char* out, const char* name, size_t size) {
  size_t length = 0;
  for (; length + 1 < size && length < static_cast<size_t>(kProgramNameSize); ++length) {
    const char c = shared::load(name[length]);
    if (c == 0) break;
    out[length] = c;
  }
  out[length] = 0;
}

}  // namespace

void setDefaultProgram(ProgramRecord& program) {
  std::memset(&program, 0, sizeof program);
  std::memcpy(program.values, kDefaultValues, sizeof kDefaultValues);
  std::strcpy(program.name, "Basic");
  for (PatternRecord& pattern : program.patterns) {
    pattern.stepKind = 0;
    pattern.stepCount = 8;
    pattern.subdivisions = 1;
    pattern.nextLink = 0;
  }
}

void loadSharedProgram(const ProgramRecord& live, ProgramRecord& out) {
  for (int i = 0; i < kNumParams; ++i) out.values[i] = shared::load(live.values[i]);
  for (int i = 0; i < kProgramNameSize; ++i) out.name[i] = shared::load(live.name[i]);
  for (int p = 0; p < kNumPatterns; ++p) {
    const PatternRecord& from = live.patterns[p];
    PatternRecord& to = out.patterns[p];
    to.stepKind = shared::load(from.stepKind);
    to.stepCount = shared::load(from.stepCount);
    to.subdivisions = shared::load(from.subdivisions);
    to.nextLink = shared::load(from.nextLink);
    for (int lane = 0; lane < kNumLanes; ++lane)
      for (int t = 0; t < kLaneTicks; ++t) to.lanes[lane][t] = shared::load(from.lanes[lane][t]);
  }
}

void storeSharedProgram(ProgramRecord& live, const ProgramRecord& in) {
  for (int i = 0; i < kNumParams; ++i) shared::store(live.values[i], in.values[i]);
  for (int i = 0; i < kProgramNameSize; ++i) shared::store(live.name[i], in.name[i]);
  for (int p = 0; p < kNumPatterns; ++p) {
    const PatternRecord& from = in.patterns[p];
    PatternRecord& to = live.patterns[p];
    shared::store(to.stepKind, from.stepKind);
    shared::store(to.stepCount, from.stepCount);
    shared::store(to.subdivisions, from.subdivisions);
    shared::store(to.nextLink, from.nextLink);
    for (int lane = 0; lane < kNumLanes; ++lane)
      for (int t = 0; t < kLaneTicks; ++t) shared::store(to.lanes[lane][t], from.lanes[lane][t]);
  }
}

// The engine's targets from the program's values, the patterns it plays, and a change to its
// selected pattern, by the snap rules of the audio side. The caller holds `lock`, so the audio
// side takes all of it between two calls.
void VstXSynth::selectProgram(int program) {
  currentProgram.store(program, std::memory_order_relaxed);
  engine.loadProgram(programs[program]);
}

// Makes p the current program and reloads the engine's targets from it; the pattern it asks for
// starts by the snap rules of the audio side.
void VstXSynth::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms || !programs) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    selectProgram(program);
  }
  // Every control of the editor shows the new program's values.
  if (EffectEditor* editor = attachedEditor.load()) {
    editor->programChanged(params::sanitized(shared::load(programs[program].values[kPattern])));
    // The lane view and the next-pattern selector show the new program's patterns.
    editor->requestPatternViewRefresh();
    editor->requestNextPatternRefresh();
    // The editor's undo steps refer to the records just replaced or left (chunks and the
    // default bank end here too).
    editor->requestHistoryClear();
  }
}

// Stores up to 63 characters of the name in the current program.
void VstXSynth::setProgramName(char* name) {
  if (!programs || !name) return;
  char* stored = programs[currentProgram.load(std::memory_order_relaxed)].name;
  const size_t length = strnlen(name, kProgramNameSize - 1);
  for (size_t i = 0; i < length; ++i) shared::store(stored[i], name[i]);
  shared::store(stored[length], '\0');
}

// The current program's name, cut to the host's 24-byte limit.
void VstXSynth::getProgramName(char* name) {
  if (!programs) {
    name[0] = 0;
    return;
  }
  copyName(name, programs[currentProgram.load(std::memory_order_relaxed)].name,
           kVstMaxProgNameLen);
}

bool VstXSynth::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
  if (index < 0 || index >= kNumPrograms || !programs) return false;
  copyName(text, programs[index].name, kVstMaxProgNameLen);
  return true;
}

// Copies the current program, patterns included, over program destination.
bool VstXSynth::copyProgram(VstInt32 destination) {
  if (destination < 0 || destination >= kNumPrograms || !programs) return false;
  const int source = currentProgram.load(std::memory_order_relaxed);
  if (destination == source) return true;
  std::unique_ptr<ProgramRecord> copy(new (std::nothrow) ProgramRecord);
  if (!copy) return false;
  loadSharedProgram(programs[source], *copy);
  storeSharedProgram(programs[destination], *copy);
  return true;
}
