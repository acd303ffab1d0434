// The eight host parameters: values, names, labels and display texts, and the engine values they
// drive.
#include <cmath>
#include <cstdio>

#include "plugin/engine_values.h"
#include "plugin/parameter_values.h"
#include "plugin/shared_value.h"
#include "plugin/vstxsynth.h"

namespace {

// Every name, label and display text is far shorter than this; the bound only keeps an odd
// value from writing a long text into the host's buffer.
constexpr size_t kParamTextSize = 24;

const char* const kNames[kNumParams] = {"Pattern", "Dry/Wet 1", "SwingAmt", "SwingUnit",
                                        "PtnChangeSnap", "DryLvl", "WetLvl", "Transport"};
const char* const kLabels[kNumParams] = {"PTN", "%", "%", "Unit", "Snap", "dB", "dB", ""};
const char* const kSnapModes[] = {"OFF", "Pattern", "Quarter", "Octave"};

bool isParameter(VstInt32 index) { return index >= 0 && index < kNumParams; }

// A level of 0..1 in decibels, 0.5 being unity gain.
void levelText(char* text, float v) {
  if (v < 0.0001f)
    std::snprintf(text, kParamTextSize, "-inf.");
  else
    std::snprintf(text, kParamTextSize, "%+.2f", 20.0 * std::log10(2.0f * v));
}

}  // namespace

// The current program's value; 0 for an unknown index.
float VstXSynth::getParameter(VstInt32 index) {
  if (!isParameter(index) || !programs) return 0;
  return shared::load(programs[currentProgram.load(std::memory_order_relaxed)].values[index]);
}

// Stores the value in the current program and updates the engine value it drives. The audio side
// acts on changePending and swingPending at its next grid point; each flag is raised after the
// value it announces (release), so the audio side (acquire) reads that value or a later one.
// Takes no lock: MIDI calls this on the audio thread while processing holds `lock`.
void VstXSynth::setParameter(VstInt32 index, float value) {
  if (!isParameter(index) || !programs) return;
  value = params::sanitized(value);
  shared::store(programs[currentProgram.load(std::memory_order_relaxed)].values[index], value);
  constexpr auto relaxed = std::memory_order_relaxed;
  switch (index) {
    case kPattern:
      engine.targets.requestedPattern.store(params::patternIndex(value), relaxed);
      engine.targets.changePending.store(true, std::memory_order_release);
      break;
    case kDryWet: engine.targets.mixTarget.store(value, relaxed); break;
    case kSwingAmt:
      engine.targets.swingAmount.store(params::swingAmountOf(value), relaxed);
      engine.targets.swingPending.store(true, std::memory_order_release);
      break;
    case kSwingUnit:
      engine.targets.swingUnitTicks.store(params::swingUnitTicksOf(value), relaxed);
      engine.targets.swingPending.store(true, std::memory_order_release);
      break;
    case kDryLvl: engine.targets.dryTarget.store(2.0f * value, relaxed); break;
    case kWetLvl: engine.targets.wetTarget.store(2.0f * value, relaxed); break;
    default: break;  // snap and transport are read from the program when they are needed
  }
  // The controls that show the parameter follow (from any thread: the editor hands a change
  // from another thread over to its idle).
  if (EffectEditor* editor = attachedEditor.load()) {
    editor->parameterChanged(index, value);
    // The lane view shows the newly selected pattern at the editor's next idle.
    if (index == kPattern) editor->requestPatternViewRefresh();
  }
}

void VstXSynth::getParameterName(VstInt32 index, char* text) {
  std::snprintf(text, kParamTextSize, "%s", isParameter(index) ? kNames[index] : "");
}

void VstXSynth::getParameterLabel(VstInt32 index, char* label) {
  std::snprintf(label, kParamTextSize, "%s", isParameter(index) ? kLabels[index] : "");
}

void VstXSynth::getParameterDisplay(VstInt32 index, char* text) {
  text[0] = 0;
  if (!isParameter(index) || !programs) return;
  const float v =
      shared::load(programs[currentProgram.load(std::memory_order_relaxed)].values[index]);
  switch (index) {
    case kPattern:
      std::snprintf(text, kParamTextSize, "%c", 'A' + params::patternIndex(v));
      break;
    case kDryWet: {
      // The dry share first: 0.75 shows 25/75.
      int wet = params::truncated(v * 100.0f + 0.5f, 0);
      std::snprintf(text, kParamTextSize, "%d/%d", 100 - wet, wet);
      break;
    }
    case kSwingAmt: std::snprintf(text, kParamTextSize, "%.1f%%", v * 80.0f + 10.0f); break;
    case kSwingUnit:
      std::snprintf(text, kParamTextSize, "%s", v >= 0.5f ? "OCTAVE" : "QUARTER");
      break;
    case kPtnChangeSnap: {
      const SnapMode mode = snapModeOf(v);
      if (mode != SnapMode::kNone)
        std::snprintf(text, kParamTextSize, "%s", kSnapModes[static_cast<int>(mode)]);
      break;
    }
    case kDryLvl:
    case kWetLvl: levelText(text, v); break;
    case kTransport: std::snprintf(text, kParamTextSize, "%s", v >= 0.5f ? "Play" : "Stop"); break;
  }
}
