// The LV2 ports of Tidemill1 and how each control port's value maps onto the effect's 0..1
// parameter value. Shared by the DSP binary, the UI binary and the generator of the plug-in's
// description, so that all three read a port the same way.
#pragma once

#include <cstdint>

namespace lv2ports {

// Port indices, in the order of the description.
enum PortIndex : uint32_t {
  kInLeft = 0,
  kInRight = 1,
  kOutLeft = 2,
  kOutRight = 3,
  kMidiIn = 4,
  kTime = 5,
  kFirstControl = 6,  // parameter i is port kFirstControl + i
  kPortCount = kFirstControl + 8,
};

// How a parameter is shown to an LV2 host.
struct ControlPort {
  const char* symbol;  // the port's symbol
  const char* name;    // the VST 2 parameter's name
  float minimum, maximum;
  const char* unit;  // a units: name, or null
  bool integer;      // whole numbers only (enumerations and the toggle)
  const char* const* scalePoints;  // labels of 0, 1, 2, ... (null: none)
  int scalePointCount;
};

// The eight control ports, parameter by parameter.
const ControlPort& controlPort(int parameter);

// The effect's value of a port value (outside the port's range: pinned to it).
float effectValue(int parameter, float portValue);
// The port value of an effect value; effectValue(portValue(v)) reads as v does.
float portValue(int parameter, float effectValue);

}  // namespace lv2ports
