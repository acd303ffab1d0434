/*
 * Builds the effect without throwing on its own allocation, and deletes one lacking programs or a
 * ready engine.
 */
#include "formats/lv2/effect_factory.h"

#include <new>

#include "plugin/vstxsynth.h"

VstXSynth* createLv2Effect(audioMasterCallback audioMaster) {
  VstXSynth* effect = new (std::nothrow) VstXSynth(audioMaster);
  if (effect && (!effect->getPrograms() || !effect->gateEngine().ready())) {
    delete effect;
    return nullptr;
  }
  return effect;
}
