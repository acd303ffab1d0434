// The gate effect: identity, parameters, programs and state, and the tempo-synchronised engine.
#pragma once

#include <atomic>
#include <limits>
#include <mutex>

#include "host/vst/audioeffectx.h"
#include "plugin/midi_queue.h"
#include "plugin/program_record.h"
#include "plugin/swing_map.h"

class myEditor;

class VstXSynth final : public AudioEffectX {
 public:
  explicit VstXSynth(audioMasterCallback audioMaster);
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

  // ---- Editor side of the engine (audio_processing.cpp) ----
  // One-slot request to set pattern's next pattern; false while an earlier one is pending.
  bool setLinkRequest(int pattern, int target);
  // Copies the six meters into out and zeroes them, under the lock.
  void fetchMeters(float* out);

  // The live bank, the current program's pattern records, and what is playing (read by the
  // editor without the lock). Values inside the records are read and written through
  // shared::load and shared::store while audio runs.
  ProgramRecord* getPrograms() { return programs; }
  PatternRecord* getCurrentPatterns() {
    return programs ? programs[currentProgram.load(std::memory_order_relaxed)].patterns : nullptr;
  }
  // The playing pattern and position as the last processing call left them.
  int getPlayingPattern() const { return shownPattern.load(std::memory_order_relaxed); }
  double getPatternPos() const { return shownPos.load(std::memory_order_relaxed); }

 private:
  // Loads the default bank file into the programs at construction (default_bank.cpp).
  void loadDefaultBank();
  // Makes program current and reloads the engine's targets from it; the caller holds `lock`.
  void selectProgram(int program);
  // The engine's buffers, allocated once at construction and freed at destruction
  // (audio_processing.cpp), so that processing never allocates.
  void initEngine();
  void releaseEngine();
  // Every engine value as construction leaves it before the bank is loaded (the buffers kept).
  void resetEngine();
  void fillEnvelopePowers();  // envelopePowers for the current envelopeCoeff, unless they are
  // Steps of a processing call (audio_processing.cpp; the general envelope and mix in
  // sub_blocks.cpp).
  void switchToRequested(double anchor);  // the requested pattern plays from anchor on
  void resolvePlayingPattern();           // chain resolution from chainStart and the anchor
  void resolveChainedPattern();           // the same for a chainStart that links on
  void decidePatternChange();             // a pending change, by the snap mode
  void snapToGrid(double grid, double lc, bool keepPending);  // the Quarter and Octave snaps
  // Answers whether every frame got the same gain; only envelopeBuffer[0] then holds it.
  bool renderEnvelope(int frames, double inc, bool cycle, double cycleStart, double cycleEnd);
  void mixSubBlock(const float* left, const float* right, float* outLeft, float* outRight,
                   int frames, bool flat, float* inputPeak, float* outputPeak);
  // The common sub-block (one lane index, settled levels, separate buffers) in one pass, or one
  // whose index changes once through twoSteadyRuns; answers the frames done (0: the general
  // path).
  int steadySubBlock(const float* left, const float* right, float* outLeft, float* outRight,
                      int frames, double inc, bool cycle, double cycleEnd, float& inputPeak,
                      float& outputPeak, int expectedIndex);
  template <bool kSeparate>
  void runSubBlocks(float** inputs, float** outputs, int frames, bool inPlace, double inc,
                    bool cycle, double cycleStart, double cycleEnd);
  void renewLongRun();  // at a sub-block start: a long run of the smoother taken up afresh
  // Frames of a steady run following a lane value, mixed with the levels at rest.
  void mixSteadyFrames(const float* left, const float* right, float* outLeft, float* outRight,
                       int frames, float value, float& inputPeak, float& outputPeak);
  // A whole call of two sub-blocks with nothing to decide at the second's start, in one pass;
  // answers whether it was that (and then has done it).
  bool steadyCall(const float* left, const float* right, float* outLeft, float* outRight,
                  int frames, double inc, bool cycle, double cycleEnd, float& inputPeak,
                  float& outputPeak);
  // A steady sub-block whose lane index changes once inside it, in two runs; answers 0 when it
  // is not that case.
  int twoSteadyRuns(const float* left, const float* right, float* outLeft, float* outRight,
                    int frames, double inc, bool cycle, double cycleEnd, float& inputPeak,
                    float& outputPeak, int firstIndex, float firstValue, int lastIndex);
  void endOfPattern();
  void applySwing();
  void setSwingMap(const SwingMap& map);
  void wrapCycle(double cycleStart, double cycleEnd);
  void takeWaitingSwitch();

  // The editor attached at construction (owned by the base, which deletes it).
  myEditor* attachedEditor = nullptr;

  // ---- Programs and state ----
  // What crosses threads, and how: the records of `programs` value by value through shared::;
  // the current program index and the engine targets below as atomics (the parameter side may
  // write them from any thread, MIDI on the audio thread included); the flags with release and
  // acquire, so that the audio side sees the values written before them. Everything the audio
  // side keeps of its own (from currentPatterns and waitingForSwitch down) is written by other
  // threads only under `lock`, in constant time.
  ProgramRecord* programs = nullptr;     // the live bank
  ProgramRecord* chunkBuffer = nullptr;  // the copy handed to the host by getChunk
  std::mutex chunkLock;  // one getChunk at a time fills chunkBuffer; never taken by processing
  std::atomic<int> currentProgram{0};  // the base's curProgram is not used: it is no atomic
  int channelPrograms[16] = {};
  // Held by every processing call; taken for constant time by fetchMeters, processEvents,
  // setProgram, resume, and setSampleRate (for its power table too, a rare call).
  std::mutex lock;

  // ---- Engine targets written by the parameter side ----
  std::atomic<int> requestedPattern{0};
  std::atomic<bool> changePending{false};
  std::atomic<float> mixTarget{0};
  std::atomic<float> swingAmount{0};
  std::atomic<int> swingUnitTicks{144};
  std::atomic<bool> swingPending{false};
  std::atomic<float> dryTarget{0};
  std::atomic<float> wetTarget{0};
  PatternRecord* currentPatterns = nullptr;  // the current program's patterns; set under `lock`
  int chainStart = 0;
  bool waitingForSwitch = false;

  // ---- Gate envelope state ----
  double songTicks = 0;
  double patternAnchor = 0;
  double patternPos = 0;
  int playingPattern = 0;
  SwingMap swingMap;
  bool swingStraight = true;  // gate::isStraight(swingMap), kept with every change of the map
  int swingApplyTick = 0;  // the swing-unit boundary at which a pending swing takes effect
  bool swingArmed = false;  // swingApplyTick was computed for the pending swing change
  int playingLength = kLaneTicks;  // L of playingPattern
  double passCount = 0;  // whole passes of a pattern without a link at the last resolution
  float envelope = 0;
  // The smoother's current run: since the lane value it follows became runValue, frame k of the
  // run lies at runValue + runDistance * envelopePowers[k], runFrames frames of it done. A run
  // lasts while the value it follows stays the same (lane index changes with equal values and
  // sub-block starts do not end it); it is taken up afresh at a sub-block start once it is
  // kRebaseFrames long, so that its frame count stays inside the power table.
  float runValue = 0;
  float runDistance = 0;
  int runFrames = 0;
  static constexpr int kRebaseFrames = 1024;
  float cachedLaneValue = 0;
  int cachedLaneIndex = -1;
  float envelopeCoeff = 0;
  float powersCoeff = std::numeric_limits<float>::quiet_NaN();  // what envelopePowers are for
  float* envelopeBuffer = nullptr;  // kEnvelopeFrames gains, one per frame of a sub-block
  // The smoother's decay: envelopePowers[k] = (1 - envelopeCoeff)^(k + 1) for k from 0 to
  // kPowerCount - 1, with kPowersBefore entries before it (any finite value) that four-frame
  // reads just before a run's start may touch.
  float* envelopePowerTable = nullptr;
  const float* envelopePowers = nullptr;
  static constexpr int kPowersBefore = 1024;
  // The longest sub-block that twoSteadyRuns takes: its second run's powers are read from up to
  // this many frames before the run's start.
  static constexpr int kTwoRunsMaxFrames = kPowersBefore;
  static constexpr int kEnvelopeFrames = 65536;
  static constexpr int kEnvelopeSlack = 4;  // room for a four-frame store past the last frame
  static constexpr int kPowerCount = kRebaseFrames + kEnvelopeFrames + kEnvelopeSlack;

  // ---- Processing and transport ----
  bool hostFlushesToZero = true;  // the host's float mode at the last processing call (a hint)
  MidiQueue midiQueue;
  double prevPpq = 0;
  int32_t switchTick = 0;
  float mix = 0;
  float dryGain = 0;
  float wetGain = 0;
  float levelCoeff = 0;
  // The raw targets for which the three levels were last found at rest (NaN: none). Valid while
  // the levels and levelCoeff stay as they were; whatever moves them clears it.
  float restMixTarget = std::numeric_limits<float>::quiet_NaN();
  float restDryTarget = 0;
  float restWetTarget = 0;
  // Ticks per frame for the rate and tempo they were last computed from (two divisions that
  // most calls would repeat with the same values).
  float incRate = 0;
  double incTempo = 0;
  double incTicks = 0;
  double incTicksInverse = 0;  // frames per tick, 1 / incTicks
  int subBlockLength = 0;
  int subBlockCountdown = 0;
  float* workBuffer = nullptr;  // one sub-block of input frames: kEnvelopeFrames left, then right
  float meters[6] = {};
  std::atomic<bool> linkRequested{false};
  std::atomic<int> linkPattern{0};
  std::atomic<int> linkTarget{0};
  // playingPattern and patternPos for the editor, published at the end of each processing call.
  std::atomic<int> shownPattern{0};
  std::atomic<double> shownPos{0};

  friend struct EngineAccess;  // white-box access for the engine's tests
  friend struct EffectAccess;  // white-box access for the effect object's tests
};
