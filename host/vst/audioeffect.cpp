/*
 * Bridges the host's C-style effect record and the C++ effect object. The constructor fills the
 * record with the free functions below and stores the object's address in it; a host call enters
 * one of them, finds the object again and runs a virtual method, so a derived class's override
 * answers. Opcodes take one more step through dispatcher, which picks the method and turns its
 * result into the integer the host gets. Calls to the host go out through callHost with the same
 * record.
 */
#include "host/vst/audioeffect.h"

#include <cstring>

#include "host/vst/aeffeditor.h"

namespace {

// The record's entries: they find the effect object behind the record. No exception may leave
// them, since the host cannot catch it.
AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

VstIntPtr dispatchEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                        float opt) {
  AudioEffect* effect = effectOf(e);
  if (!effect) return 0;
  try {
    // close() runs on the live object before the delete. The record is a member of the effect, so
    // e is gone as well and the host must not use it after this call.
    if (opcode == effClose) {
      effect->dispatcher(opcode, index, value, ptr, opt);
      delete effect;
      return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void processEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  if (AudioEffect* effect = effectOf(e)) {
    try {
      effect->process(inputs, outputs, frames);
    } catch (...) {
    }
  }
}

void processReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  if (AudioEffect* effect = effectOf(e)) {
    try {
      effect->processReplacing(inputs, outputs, frames);
    } catch (...) {
    }
  }
}

void setParameterEntry(AEffect* e, VstInt32 index, float value) {
  if (AudioEffect* effect = effectOf(e)) {
    try {
      effect->setParameter(index, value);
    } catch (...) {
    }
  }
}

float getParameterEntry(AEffect* e, VstInt32 index) {
  if (AudioEffect* effect = effectOf(e)) {
    try {
      return effect->getParameter(index);
    } catch (...) {
    }
  }
  // Reached both without an effect and after an exception, so the host reads 0 in either case.
  return 0;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  // setFlag changes flags bit by bit, so they must start at zero.
  std::memset(&cEffect, 0, sizeof(cEffect));
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEntry;
  cEffect.process = processEntry;
  cEffect.setParameter = setParameterEntry;
  cEffect.getParameter = getParameterEntry;
  cEffect.processReplacing = processReplacingEntry;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  // Starting values; setNumInputs and setNumOutputs replace them.
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.f;
  cEffect.object = this;
  cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
  cEffect.version = 1;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  // Set first, so a host that reads the parameter back during the call sees the new value.
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion() {
  return static_cast<VstInt32>(callHost(audioMasterVersion));
}

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
  // For the name and text opcodes ptr is a character buffer. Null is skipped there because the
  // default getters write the terminator straight through it.
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    case effSetProgram:
      // Compared at full width before the cast, so a large value cannot wrap into range; with 16
      // programs, 15 is taken while 16 and -1 are ignored.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
      if (text) setProgramName(text);
      return 0;
    case effGetProgramName:
      if (text) getProgramName(text);
      return 0;
    case effGetParamLabel:
      if (text) getParameterLabel(index, text);
      return 0;
    case effGetParamDisplay:
      if (text) getParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      if (text) getParameterName(index, text);
      return 0;
    // Scales to a 16-bit range and drops the fraction: 0.5 gives 16383.
    case effGetVu: return static_cast<VstIntPtr>(getVu() * 32767.f);
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    case effMainsChanged:
      if (value)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      return (editor && ptr) ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen: return editor ? editor->open(ptr) : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify: return vstFourCC('N', 'v', 'E', 'f');
    // A nonzero index asks for a single program, 0 for the whole bank; the answer is the chunk's
    // size in bytes.
    case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
      // A size that does not fit the effect's 32-bit size is refused rather than cut down.
      if (!ptr || value < 0 || value > 0x7fffffff) return 0;
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default: return 0;
  }
}
