// The library's entry: the host hands over its callback and gets the effect record back.
// Linux hosts look up VSTPluginMain first, older ones and Windows hosts main; both are the same
// entry and are the only symbols the module exports.
#include "formats/vst2/tidemill1.h"

#if defined(_WIN32)
#define TM1_EXPORT extern "C" __declspec(dllexport)
#else
#define TM1_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

AEffect* createEffect(audioMasterCallback audioMaster) {
  // A host that does not answer its version is not one we can work with.
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0)
    return nullptr;
  try {
    VstXSynth* effect = newTidemill1(audioMaster);
    if (!effect->getPrograms()) {  // the bank could not be allocated
      delete effect;
      return nullptr;
    }
    return effect->getAeffect();
  } catch (...) {
    return nullptr;  // no exception may reach the host
  }
}

}  // namespace

TM1_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  return createEffect(audioMaster);
}

// C++ reserves the name main for the program's entry, so the plug-in's main is declared under
// another name and given the symbol name "main" directly.
TM1_EXPORT AEffect* pluginMain(audioMasterCallback audioMaster) __asm__("main");
AEffect* pluginMain(audioMasterCallback audioMaster) { return createEffect(audioMaster); }
