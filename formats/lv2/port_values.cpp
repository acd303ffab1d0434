#include "formats/lv2/port_values.h"

#include <cmath>

#include "plugin/engine_values.h"
#include "plugin/parameter_values.h"
#include "plugin/program_record.h"

namespace lv2ports {

namespace {

const char* const kPatternLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H",
                                       "I", "J", "K", "L", "M", "N", "O", "P"};
const char* const kSwingUnits[] = {"QUARTER", "OCTAVE"};
const char* const kSnapModes[] = {"OFF", "Pattern", "Quarter", "Octave"};
const char* const kTransportModes[] = {"Stop", "Play"};

// Pattern: the pattern 0..15 (A..P), the value i x 0.06666667 that the editor's controls use.
// Dry/Wet 1: the wet share in percent, value = percent / 100.
// SwingAmt: the swing in percent as the VST 2 display shows it (10..90), value = (percent-10)/80.
// SwingUnit: 0 QUARTER, 1 OCTAVE, value 0 or 1.
// PtnChangeSnap: 0..3 (OFF, Pattern, Quarter, Octave), value = mode / 3.
// DryLvl, WetLvl: the gain as a coefficient 0..2 (1 is unity), value = gain / 2, exact.
// Transport: 0 Stop, 1 Play, value 0 or 1.
const ControlPort kPorts[kNumParams] = {
    {"pattern", "Pattern", 0, 15, nullptr, true, kPatternLetters, 16},
    {"dry_wet", "Dry/Wet 1", 0, 100, "pc", false, nullptr, 0},
    {"swing_amount", "SwingAmt", 10, 90, "pc", false, nullptr, 0},
    {"swing_unit", "SwingUnit", 0, 1, nullptr, true, kSwingUnits, 2},
    {"change_snap", "PtnChangeSnap", 0, 3, nullptr, true, kSnapModes, 4},
    {"dry_level", "DryLvl", 0, 2, "coef", false, nullptr, 0},
    {"wet_level", "WetLvl", 0, 2, "coef", false, nullptr, 0},
    {"transport", "Transport", 0, 1, nullptr, true, kTransportModes, 2},
};

constexpr float kPatternStep = 0.06666667f;  // the single-precision 1/15

float pinned(const ControlPort& port, float v) {
  if (!(v >= port.minimum)) return port.minimum;  // NaN too
  return v > port.maximum ? port.maximum : v;
}

}  // namespace

const ControlPort& controlPort(int parameter) { return kPorts[parameter]; }

float effectValue(int parameter, float value) {
  const ControlPort& port = kPorts[parameter];
  const float v = pinned(port, value);
  switch (parameter) {
    case kPattern: return static_cast<float>(static_cast<int>(v + 0.5f)) * kPatternStep;
    case kDryWet: return v / 100.0f;
    case kSwingAmt: return (v - 10.0f) / 80.0f;
    case kSwingUnit:
    case kTransport: return v >= 0.5f ? 1.0f : 0.0f;
    case kPtnChangeSnap: return static_cast<float>(static_cast<int>(v + 0.5f)) / 3.0f;
    case kDryLvl:
    case kWetLvl: return v / 2.0f;
    default: return 0;
  }
}

float portValue(int parameter, float value) {
  const float v = params::sanitized(value);
  switch (parameter) {
    case kPattern: return static_cast<float>(params::patternIndex(v));
    case kDryWet: return v * 100.0f;
    case kSwingAmt: return v * 80.0f + 10.0f;
    case kSwingUnit:
    case kTransport: return v >= 0.5f ? 1.0f : 0.0f;
    case kPtnChangeSnap: {
      const SnapMode mode = snapModeOf(v);
      return mode == SnapMode::kNone ? 0.0f : static_cast<float>(static_cast<int>(mode));
    }
    case kDryLvl:
    case kWetLvl: return v * 2.0f;
    default: return 0;
  }
}

}  // namespace lv2ports
