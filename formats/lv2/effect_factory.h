// The one place where the LV2 binaries build the effect: what it is given at construction (its
// host callback, and the editor wiring of the format) lives here.
#pragma once

#include "host/vst/aeffect.h"

class VstXSynth;

// A new effect whose host is audioMaster; null when it cannot be built (no memory for its bank
// or buffers).
VstXSynth* createLv2Effect(audioMasterCallback audioMaster);
