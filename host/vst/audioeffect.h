// The base of every effect: owns the effect record handed to the host, answers the dispatcher
// with the interface's default behaviour and routes each opcode to a virtual operation that a
// derived effect overrides.
#pragma once

#include "host/vst/aeffect.h"

class AEffEditor;

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();  // deletes the attached editor

  AEffect* getAeffect() { return &cEffect; }
  // Attaches an editor (owned from now on) and sets or clears the has-editor flag.
  void setEditor(AEffEditor* newEditor);
  AEffEditor* getEditor() { return editor; }

  // Parameters.
  virtual void setParameter(VstInt32 index, float value) {}
  virtual float getParameter(VstInt32 index) { return 0; }
  // Sets the parameter and tells the host, as a user's change from the editor.
  virtual void setParameterAutomated(VstInt32 index, float value);

  // Processing.
  virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames) {}
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {}

  // The opcodes of the 1.0 interface; the 2.x opcodes are AudioEffectX's.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt);
  virtual void open() {}
  virtual void close() {}

  // Programs.
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* name) {}
  virtual void getProgramName(char* name) { *name = 0; }

  // Parameter texts (the host's buffers hold kVstMaxParamStrLen characters by the interface;
  // hosts in practice pass larger ones).
  virtual void getParameterLabel(VstInt32 index, char* label) { *label = 0; }
  virtual void getParameterDisplay(VstInt32 index, char* text) { *text = 0; }
  virtual void getParameterName(VstInt32 index, char* text) { *text = 0; }
  virtual float getVu() { return 0; }

  // State as an opaque chunk; the data stays valid until the next getChunk.
  virtual VstInt32 getChunk(void** data, bool isPreset = false) { return 0; }
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) { return 0; }

  // Stream settings.
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(VstInt32 size) { blockSize = size; }
  virtual void suspend() {}
  virtual void resume() {}

  // Set-up, called by the effect's constructor.
  virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  virtual void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
  virtual void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
  virtual void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
  virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

  // Inquiry.
  virtual float getSampleRate() { return sampleRate; }
  virtual VstInt32 getBlockSize() { return blockSize; }

  // Host services.
  virtual VstInt32 getMasterVersion();
  virtual void masterIdle();

 protected:
  void setFlag(VstInt32 flag, bool state);
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                     void* ptr = nullptr, float opt = 0) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
  }

  float sampleRate = 44100.f;  // the interface's default until the host sets one
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  VstInt32 blockSize = 1024;
  AEffect cEffect;

 private:
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;
};
