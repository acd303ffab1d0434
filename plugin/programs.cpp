// Program selection, program names, copying a program and the default state of a program.
#include <cstring>

#include "editor/myeditor.h"
#include "plugin/parameter_values.h"
#include "plugin/vstxsynth.h"

namespace {

constexpr float kDefaultValues[kNumParams] = {0.0f, 0.75f, 0.5f, 0.0f, 0.0f, 0.25f, 0.5f, 1.0f};

// Copies a stored name into a host buffer of size bytes, cut there and always terminated, even
// when the stored name lacks its terminator.
void copyName(char* out, const char* name, size_t size) {
  size_t length = strnlen(name, kProgramNameSize);
  if (length > size - 1) length = size - 1;
  std::memcpy(out, name, length);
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

// The engine values that follow the current program's parameters directly.
void VstXSynth::applyProgramValues() {
  const float* values = programs[curProgram].values;
  mixTarget = params::sanitized(values[kDryWet]);
  dryTarget = 2.0f * params::sanitized(values[kDryLvl]);
  wetTarget = 2.0f * params::sanitized(values[kWetLvl]);
  swingAmount = params::swingAmountOf(values[kSwingAmt]);
  swingUnitTicks = params::swingUnitTicksOf(values[kSwingUnit]);
  swingPending = true;
}

// Makes p the current program and reloads the engine's targets from it; the pattern it asks for
// starts by the snap rules of the audio side.
void VstXSynth::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms || !programs) return;
  curProgram = program;
  applyProgramValues();
  requestedPattern = params::patternIndex(programs[program].values[kPattern]);
  currentPatterns = programs[program].patterns;
  waitingForSwitch = false;
  chainStart = 0;
  changePending = true;
  // Every control of the editor shows the new program's values.
  if (attachedEditor)
    attachedEditor->programChanged(params::sanitized(programs[program].values[kPattern]));
}

// Stores up to 63 characters of the name in the current program.
void VstXSynth::setProgramName(char* name) {
  if (!programs) return;
  char* stored = programs[curProgram].name;
  copyName(stored, name, kProgramNameSize);
}

// The current program's name, cut to the host's 24-byte limit.
void VstXSynth::getProgramName(char* name) {
  if (!programs) {
    name[0] = 0;
    return;
  }
  copyName(name, programs[curProgram].name, kVstMaxProgNameLen);
}

bool VstXSynth::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
  if (index < 0 || index >= kNumPrograms || !programs) return false;
  copyName(text, programs[index].name, kVstMaxProgNameLen);
  return true;
}

// Copies the current program, patterns included, over program destination.
bool VstXSynth::copyProgram(VstInt32 destination) {
  if (destination < 0 || destination >= kNumPrograms || !programs) return false;
  if (destination != curProgram)
    std::memcpy(&programs[destination], &programs[curProgram], sizeof(ProgramRecord));
  return true;
}
