// The effect object: construction and destruction, identity, pins, capabilities and MIDI names.
#include "plugin/vstxsynth.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "host/vst/aeffeditor.h"
#include "plugin/plugin_id.h"

namespace {

constexpr char kEffectName[] = "Tidemill1";
constexpr char kVendor[] = "Vantrel - Ferro Quintal";
constexpr VstInt32 kVendorVersion = 1000;
constexpr float kDefaultSampleRate = 44100.0f;  // the interface's default

// Copies text into a host buffer of size bytes, always terminated.
void copyText(char* out, const char* text, size_t size) { std::snprintf(out, size, "%s", text); }

// A MIDI note's pattern selection sets the pattern parameter, as the host would (pattern i is
// the value i/15 in single precision).
void selectPatternOfNote(void* effect, int pattern) {
  static_cast<VstXSynth*>(effect)->setParameter(kPattern, static_cast<float>(pattern) * 0.06666667f);
}

}  // namespace

VstXSynth::VstXSynth(audioMasterCallback audioMaster, EditorFactory makeEditor)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      makeEditor(makeEditor),
      engine(sampleRate, PatternSelection{&selectPatternOfNote, this}) {
  // The live bank (its default state below); the host's copy comes with the first getChunk.
  programs = new (std::nothrow) ProgramRecord[kNumPrograms];

  for (int channel = 0; channel < 16; ++channel) channelPrograms[channel] = channel;
  // The editor attaches itself (the has-editor flag goes on) and reads its skin's window size.
  if (makeEditor) attachedEditor = makeEditor(*this);

  if (audioMaster) {
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    hasVu(false);
    hasClip(false);
    programsAreChunks();
    setUniqueID(kTidemillUniqueId);
    needIdle();
  }

  restoreConstructedState();
}

void VstXSynth::renewEditor() {
  removeEditor();
  attachedEditor = makeEditor ? makeEditor(*this) : nullptr;
}

void VstXSynth::removeEditor() {
  attachedEditor = nullptr;
  if (AEffEditor* old = getEditor()) {
    old->close();
    setEditor(nullptr);
    delete old;
  }
}

bool VstXSynth::attachEditor(EditorFactory factory) {
  if (attachedEditor.load() || !factory) return false;
  makeEditor = factory;
  attachedEditor.store(factory(*this));
  return attachedEditor.load() != nullptr;
}

void VstXSynth::restoreConstructedState() {
  if (programs)
    for (int p = 0; p < kNumPrograms; ++p) setDefaultProgram(programs[p]);
  currentProgram.store(0, std::memory_order_relaxed);
  hostFlushesToZero = true;
  // The rate of a new effect: the interface's default, until the host sets one.
  GateEngine::SubBlockBuffers spare;
  if (prepareEngineBuffers(kDefaultSampleRate, spare)) AudioEffectX::setSampleRate(kDefaultSampleRate);
  {
    std::lock_guard<std::mutex> guard(lock);
    if (spare.ok()) engine.useBuffers(spare);
    engine.reset(sampleRate);
  }
  if (programs) {
    loadDefaultBank();
    setProgram(0);
  }
  // Selecting a program above asked for a swing change; the engine starts straight instead.
  std::lock_guard<std::mutex> guard(lock);
  engine.startStraight();
}

VstXSynth::~VstXSynth() {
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
