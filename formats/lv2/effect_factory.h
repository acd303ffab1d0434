// The one place where the LV2 DSP binary builds the effect: with its host callback and without an
// editor (the UI binary attaches one, see editor_link.h).
#pragma once

#include "host/vst/aeffect.h"

class VstXSynth;

// A new effect whose host is audioMaster; null when it cannot be built (no memory for its bank
// or buffers).
VstXSynth* createLv2Effect(audioMasterCallback audioMaster);
