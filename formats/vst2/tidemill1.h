// The effect as the module hands it to hosts: with its pattern editor, built inside the effect's
// construction (before the default bank loads) through the factory handed to it.
#pragma once

#include "plugin/vstxsynth.h"

// A new effect with its editor, owned by the caller.
VstXSynth* newTidemill1(audioMasterCallback audioMaster);
