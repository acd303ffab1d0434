// The wiring of effect and editor: the effect gets the factory of the pattern editor.
#include "formats/vst2/tidemill1.h"

#include "editor/myeditor.h"

namespace {

EffectEditor* buildPatternEditor(VstXSynth& effect) { return new myEditor(&effect); }

}  // namespace

VstXSynth* newTidemill1(audioMasterCallback audioMaster) {
  return new VstXSynth(audioMaster, &buildPatternEditor);
}
