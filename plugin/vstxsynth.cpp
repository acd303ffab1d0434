// The effect object: construction and destruction, identity, pins, capabilities and MIDI names.
#include "plugin/vstxsynth.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "editor/myeditor.h"

namespace {

constexpr VstInt32 kUniqueId = vstFourCC('q', 't', 'm', '1');
constexpr char kEffectName[] = "Tidemill1";
constexpr char kVendor[] = "Vantrel - Ferro Quintal";
constexpr VstInt32 kVendorVersion = 1000;

// Copies text into a host buffer of size bytes, always terminated.
void copyText(char* out, const char* text, size_t size) { std::snprintf(out, size, "%s", text); }

}  // namespace

VstXSynth::VstXSynth(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  // The engine's own state and buffers (swing map, envelope and work buffers, sub-block length).
  initEngine();

  // The live bank and the host's copy, both in their default state.
  programs = new (std::nothrow) ProgramRecord[kNumPrograms];
  chunkBuffer = new (std::nothrow) ProgramRecord[kNumPrograms];
  if (!programs || !chunkBuffer) {
    delete[] programs;
    delete[] chunkBuffer;
    programs = chunkBuffer = nullptr;
  } else {
    // chunkBuffer is written whole by every getChunk before the host sees it.
    for (int p = 0; p < kNumPrograms; ++p) setDefaultProgram(programs[p]);
  }

  for (int channel = 0; channel < 16; ++channel) channelPrograms[channel] = channel;
  // The editor attaches itself (the has-editor flag goes on) and reads its skin's window size.
  attachedEditor = new myEditor(this);

  if (audioMaster) {
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    hasVu(false);
    hasClip(false);
    programsAreChunks();
    setUniqueID(kUniqueId);
    needIdle();
  }

  if (programs) {
    loadDefaultBank();
    setProgram(0);
  }

  // Selecting a program above asked for a swing change; the engine starts straight instead.
  swingPending = false;
  setSwingMap(SwingMap{});
  linkRequested = false;
}

VstXSynth::~VstXSynth() {
  releaseEngine();
  delete[] programs;
  delete[] chunkBuffer;
}

// ---- Identity ----

bool VstXSynth::getEffectName(char* name) {
  copyText(name, kEffectName, kVstMaxEffectNameLen);
  return true;
}

bool VstXSynth::getVendorString(char* text) {
  copyText(text, kVendor, kVstMaxVendorStrLen);
  return true;
}

bool VstXSynth::getProductString(char* text) {
  copyText(text, kEffectName, kVstMaxProductStrLen);
  return true;
}

VstInt32 VstXSynth::getVendorVersion() { return kVendorVersion; }

// 1 for the event and MIDI-name features the effect has, -1 for everything else.
VstInt32 VstXSynth::canDo(char* text) {
  static const char* const kFeatures[] = {"receiveVstEvents", "receiveVstMidiEvent",
                                          "midiProgramNames"};
  for (const char* feature : kFeatures)
    if (std::strcmp(text, feature) == 0) return 1;
  return -1;
}

// ---- Pins ----

// Two active stereo outputs, "TM1L" and "TM1R"; the inputs keep the base's answer.
bool VstXSynth::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  if (index < 0 || index > 1) return false;
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  copyText(properties->label, index == 0 ? "TM1L" : "TM1R", kVstMaxLabelLen);
  return true;
}

// ---- MIDI programs and keys ----

// The number of MIDI programs on the channel: one on the drum channel, 128 on the others.
VstInt32 VstXSynth::getMidiProgramName(VstInt32 channel, MidiProgramName* midiProgramName) {
  if (!midiProgramName) return 0;
  if (midiProgramName->thisProgramIndex < 0 || midiProgramName->thisProgramIndex > 127) return 0;
  return channel == 9 ? 1 : 128;
}

VstInt32 VstXSynth::getCurrentMidiProgram(VstInt32 channel, MidiProgramName* currentProgram) {
  if (channel < 0 || channel > 15 || !currentProgram) return -1;
  currentProgram->thisProgramIndex = channelPrograms[channel];
  return channelPrograms[channel];
}

// Keys have no names.
bool VstXSynth::getMidiKeyName(VstInt32 channel, MidiKeyName* keyName) {
  keyName->keyName[0] = 0;
  keyName->reserved = 0;
  keyName->flags = 0;
  return false;
}
