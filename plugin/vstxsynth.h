// The gate effect: identity, parameters, programs and state, and the tempo-synchronised engine.
#pragma once

#include <atomic>
#include <mutex>

#include "host/vst/audioeffectx.h"
#include "plugin/effect_editor.h"
#include "plugin/engine_values.h"
#include "plugin/gate_engine.h"
#include "plugin/program_record.h"

class VstXSynth final : public AudioEffectX {
 public:
  // makeEditor builds the editor inside the construction, before the default bank loads; without
  // one the effect has no editor.
  explicit VstXSynth(audioMasterCallback audioMaster, EditorFactory makeEditor = nullptr);
  ~VstXSynth() override;

  // ---- Parameters (parameters.cpp) ----
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;

  // ---- Processing (audio_processing.cpp) ----
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  // The same with the time information given, for a format wrapper that keeps the host's time
  // itself (processReplacing asks the host for it and hands it here).
  void processWithTime(float** inputs, float** outputs, VstInt32 sampleFrames,
                       const VstTimeInfo* info);
  VstInt32 processEvents(VstEvents* events) override;
  void setSampleRate(float rate) override;
  void resume() override;
  void suspend() override {}

  // ---- Programs and state (programs.cpp, bank_chunk.cpp) ----
  void setProgram(VstInt32 program) override;
  VstInt32 getProgram() override { return currentProgram.load(std::memory_order_relaxed); }
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool copyProgram(VstInt32 destination) override;
  VstInt32 getChunk(void** data, bool isPreset = false) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) override;

  // ---- Identity and capabilities (vstxsynth.cpp) ----
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;
  VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* midiProgramName) override;
  VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* currentProgram) override;
  bool getMidiKeyName(VstInt32 channel, MidiKeyName* keyName) override;
  float getVu() override { return 0; }

  // The engine, for reading its state (tests, tools); processing and the parameter side reach
  // it through the operations above.
  const GateEngine& gateEngine() const { return engine; }
  // Off: every sub-block through the engine's general path (see GateEngine::setFastPaths).
  void setFastPaths(bool enabled) { engine.setFastPaths(enabled); }
  // What the editor reads as the playing pattern and position, set as a processing call would
  // (for driving the editor without audio).
  void publishPlayState(int pattern, double pos) { engine.publishPlayState(pattern, pos); }

  // ---- Editor side of the engine (audio_processing.cpp) ----
  // One-slot request to set pattern's next pattern; false while an earlier one is pending.
  bool setLinkRequest(int pattern, int target);
  // The pending request for pattern, if any, sets nextLink to link instead (true); false when
  // none for pattern is pending (see GateEngine::replaceLinkRequest).
  bool replaceLinkRequest(int pattern, int link);
  // Copies the kMeterCount meters into out and zeroes them, under the lock.
  void fetchMeters(float* out);

  // The live bank, the current program's pattern records, and what is playing (read by the
  // editor without the lock). Values inside the records are read and written through
  // shared::load and shared::store while audio runs.
  ProgramRecord* getPrograms() { return programs; }
  PatternRecord* getCurrentPatterns() {
    return programs ? programs[currentProgram.load(std::memory_order_relaxed)].patterns : nullptr;
  }
  // The playing pattern and position as the last processing call left them.
  int getPlayingPattern() const { return engine.shownPlayingPattern(); }
  double getPatternPos() const { return engine.shownPatternPos(); }

  // Every value of the effect and its engine as construction leaves them, the buffers kept:
  // the programs in their default state, the default bank file loaded when there is one,
  // program 0 selected, the swing straight. Construction runs it; so may a caller that wants a
  // used effect back in that state (a fuzz target) while no other thread uses the effect.
  void restoreConstructedState();
  // A new editor in place of the one built at construction, as a new effect's is (its window
  // size read from the skin again); the old one is closed and deleted. For a caller that wants a
  // new editor's state back (a fuzz target) while the host has no window open.
  void renewEditor();
  // The editor closed and deleted, none in its place until renewEditor (a fuzz target frees
  // each input's editor before the input ends).
  void removeEditor();
  // For an effect built without an editor, one built by makeEditor now (a format whose editor
  // lives in another binary builds it when the host first shows it). It stays attached until
  // the effect goes, closed between showings, since processing may reach it at any time (a MIDI
  // pattern choice). False when the effect has an editor already.
  bool attachEditor(EditorFactory makeEditor);

 private:
  // The processing call with the time given, or (null) asked of the host under the lock; one
  // body for both callers, compiled into each.
  template <bool kAskHost>
  void processBlock(float** inputs, float** outputs, VstInt32 sampleFrames,
                    const VstTimeInfo* info);
  // Loads the default bank file into the programs at construction (default_bank.cpp).
  void loadDefaultBank();
  // Makes every program of the bank read straight into `programs` safe to play, as setChunk
  // makes what it takes (bank_chunk.cpp); only while nothing else reads the bank.
  void sanitizeProgramsInPlace();
  // Makes program current and reloads the engine's targets from it; the caller holds `lock`.
  void selectProgram(int program);
  // Buffers for the engine at rate, allocated without the lock, in spare; nothing in spare when
  // the engine's fit already. False when they are needed and cannot be allocated.
  bool prepareEngineBuffers(float rate, GateEngine::SubBlockBuffers& spare);
  // What builds the editor, and the editor it built (owned by the base, which deletes it).
  EditorFactory makeEditor = nullptr;
  // Set once, while other threads may already read it: an atomic.
  std::atomic<EffectEditor*> attachedEditor{nullptr};

  // ---- Programs and state ----
  // What crosses threads, and how: the records of `programs` value by value through shared::;
  // the current program index and the engine's targets as atomics (the parameter side may
  // write them from any thread, MIDI on the audio thread included); the flags with release and
  // acquire, so that the audio side sees the values written before them. Everything the engine
  // keeps of its own is written by other threads only under `lock`, in constant time.
  ProgramRecord* programs = nullptr;     // the live bank
  ProgramRecord* chunkBuffer = nullptr;  // the copy handed to the host by getChunk (from its first)
  std::mutex chunkLock;  // one getChunk at a time fills chunkBuffer; never taken by processing
  std::atomic<int> currentProgram{0};  // the base's curProgram is not used: it is no atomic
  int channelPrograms[16] = {};
  // Held by every processing call; taken for constant time by fetchMeters, processEvents,
  // setProgram, resume, and setSampleRate (for its power table too, a rare call).
  std::mutex lock;

  bool hostFlushesToZero = true;  // the host's float mode at the last processing call (a hint)
  GateEngine engine;
};
