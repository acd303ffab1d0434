/*
 * Turns the 2.x opcodes into virtual calls and carries the effect's own requests back to the host.
 * The dispatcher unpacks the generic arguments into typed ones and passes opcodes it does not
 * handle to the base class. The request methods pack their arguments for callHost in the same
 * fashion; without a host callback it yields 0, so those returning bool then report false.
 */
#include "host/vst/audioeffectx.h"

#include "host/vst/aeffeditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms,
                           VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter: return text ? string2parameter(index, text) : 0;
    case effGetNumProgramCategories: return 1;
    case effGetProgramNameIndexed:
      // The category comes in value and the program in index: index 5 with value 0 calls
      // getProgramNameIndexed(0, 5, text).
      return text ? getProgramNameIndexed(static_cast<VstInt32>(value), index, text) : 0;
    case effCopyProgram: return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
      return ptr ? getInputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetOutputProperties:
      return ptr ? getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effSetBlockSizeAndSampleRate:
      // Both values go through the virtual setters, block size first, so a derived effect's
      // overrides see this combined call too.
      setBlockSize(static_cast<VstInt32>(value));
      setSampleRate(opt);
      return 0;
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName: return text ? getEffectName(text) : 0;
    case effGetVendorString: return text ? getVendorString(text) : 0;
    case effGetProductString: return text ? getProductString(text) : 0;
    case effGetVendorVersion: return getVendorVersion();
    // A -1 from canDo reaches the host unchanged; a null text gives 0, the answer for don't know.
    case effCanDo: return text ? canDo(text) : 0;
    case effGetTailSize: return getTailSize();
    case effGetVstVersion: return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
      if (editor) {
        // The key is spread over three arguments, with the modifiers in the float: an opt of 2.0
        // becomes modifier byte 2.
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
      }
      return 0;
    case effSetEditKnobMode:
      return editor ? editor->setKnobMode(static_cast<VstInt32>(value)) : 0;
    case effGetMidiProgramName:
      return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram:
      return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiKeyName:
      return ptr ? getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) : 0;
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstPlugCategory AudioEffectX::getPlugCategory() {
  // Follows the flag that isSynth() sets, so the answer changes with it unless a derived effect
  // overrides this.
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

bool AudioEffectX::needIdle() { return callHost(audioMasterNeedIdle) != 0; }

bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  // Width travels as the index and height as the value: 400 by 300 is sent as index 400, value
  // 300.
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::canHostDo(const char* text) {
  // Just 1 counts as yes, so 0 and -1 both give false. The const_cast is needed because callHost
  // takes a non-const pointer.
  return text && callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) == 1;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }
