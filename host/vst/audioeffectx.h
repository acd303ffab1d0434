// The 2.x extension of the effect base: events, program names by index, pins, identity strings,
// capabilities, MIDI names and the host services an effect of the 2.3 interface uses.
#pragma once

#include "host/vst/audioeffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) override;

  // Events; the answer is 1 when they were taken.
  virtual VstInt32 processEvents(VstEvents* events) { return 0; }

  // Parameters and programs.
  virtual bool canParameterBeAutomated(VstInt32 index) { return true; }
  virtual bool string2parameter(VstInt32 index, char* text) { return false; }
  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
    return false;
  }
  virtual bool copyProgram(VstInt32 destination) { return false; }

  // Pins.
  virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties) { return false; }
  virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties) { return false; }

  // Identity.
  virtual VstPlugCategory getPlugCategory();
  virtual bool getEffectName(char* name) { return false; }
  virtual bool getVendorString(char* text) { return false; }
  virtual bool getProductString(char* text) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  // 1 yes, -1 no, 0 don't know.
  virtual VstInt32 canDo(char* text) { return 0; }
  virtual VstInt32 getTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return 2300; }
  virtual bool setBypass(bool onOff) { return false; }

  // MIDI programs and key names.
  virtual VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* midiProgramName) {
    return 0;
  }
  virtual VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* currentProgram) {
    return -1;
  }
  virtual bool getMidiKeyName(VstInt32 channel, MidiKeyName* keyName) { return false; }

  // Set-up.
  virtual void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
  virtual void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

  // Host services.
  // The host's time information for the fields in filter, or null when it has none.
  virtual VstTimeInfo* getTimeInfo(VstInt32 filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
  }
  // Asks the host for MIDI events.
  virtual void wantEvents(VstInt32 filter = 1);
  virtual bool needIdle();
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);
  // Asks the host to resize the editor's window; true when it did.
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);
  // Whether the host says it can do text (audioMasterCanDo answering 1).
  virtual bool canHostDo(const char* text);
  virtual bool updateDisplay();
};
