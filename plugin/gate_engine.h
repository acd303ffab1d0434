// The tempo-synchronised gate engine: the song position, the playing pattern and its chain,
// pattern changes by the snap mode, swing, the envelope, the smoothed levels, the mix of both
// channels and the peak meters. The effect object (VstXSynth) owns one, hands it the host's time,
// buffers and MIDI under `lock`, and writes its targets from the parameter side.
//
// The call tree of one processing call, with the file of each step:
//
//   process                    host time: ticks per frame, jumps, the loop, a link request,
//   │                          chain resolution; separate or shared buffers
//   │                                                              (sub_block_driver.cpp)
//   └─ runSubBlocks            the call cut into sub-blocks at the sub-block grid and at MIDI
//      │                       events; the call's peaks into the meters (sub_block_driver.cpp)
//      └─ per sub-block: a MIDI note's pattern selection (handed to the effect), decisions
//         │                    (swing boundary, pattern change: pattern_changes.cpp), then
//         ├─ steadySubBlock    fast path (fast_paths.h): the lane read at one value (one index,
//         │  │                 or several holding the same value), mixed with the levels
//         │  │                 settled or moving
//         │  ├─ steadyStretch  one value: on through the following sub-blocks of the call that
//         │  │                 hold the same value, in one pass
//         │  └─ twoSteadyRuns  fast path (fast_paths.cpp): settled levels, two lane values one
//         │                    after the other
//         └─ renderEnvelope    the general path (general_path.cpp): the envelope run by run
//            + mixSubBlock     into envelopeBuffer, with the per-frame events (pattern end,
//                              swing, loop, switch: pattern_changes.cpp), then the smoothed
//                              levels and the mix
//
// Words used throughout:
//   run       frames over which nothing changes for the envelope: one lane value followed, no
//             pattern end, swing boundary, loop end or switch tick inside; also the smoother's
//             run (runValue, runDistance, runFrames), which lasts while the value it follows
//             stays the same.
//   settled   the three levels (mix, dryGain, wetGain) at their targets or at the smoother's
//             fixed point, so that smoothing them would change nothing.
//   steady    a sub-block that the fast paths take: the steady preconditions hold (no swing
//             boundary or switch tick to watch for, positions running forward), separate
//             buffers or outputs that are exactly the inputs, no pattern or loop end inside.
//   straight  a swing map that reads the lane at trunc(patternPos) (K0 0.5, K1 = K2 = 1).
//   origin    where the positions of a frame are taken from: origin + k * inc, the origin being
//             the sub-block's start or the frame after an event that set the positions (a
//             pattern end, swing boundary, loop end or switch); lane index changes do not move
//             it, so a run of frames ends at the same positions however its indices fall.
//
// Every fast path computes exactly what the general path gives (the same operations in the
// same order on the same values); setFastPaths(false) sends every sub-block through the
// general path to prove it.
//
// The set-up (buffers, reset, program, sample rate, resume, the editor's hand-overs, the MIDI
// queue) is in gate_engine.cpp; the mixing kernels, with the one mix formula, in mix_kernels.h;
// the envelope's pure functions in gate_envelope.h. Nothing of the engine allocates, waits on
// anything, or calls the system while audio runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "plugin/engine_values.h"
#include "plugin/midi_queue.h"
#include "plugin/mix_kernels.h"
#include "plugin/program_record.h"
#include "plugin/swing_map.h"

struct VstEvents;

// Where a MIDI note's pattern selection goes, at the frame processing reaches it: the effect's
// parameter side, which sets its pattern parameter (and so the engine's targets).
struct PatternSelection {
  void (*select)(void* context, int pattern) = nullptr;
  void* context = nullptr;
};

// What the parameter side hands to the audio side: single values (atomics) and the flags that
// announce them, each flag raised after its values (release) and taken by the audio side
// (acquire), so that it reads those values or later ones.
struct EngineTargets {
  std::atomic<int> requestedPattern{0};
  std::atomic<bool> changePending{false};
  std::atomic<float> mixTarget{0};
  std::atomic<float> swingAmount{0};
  std::atomic<int> swingUnitTicks{kTicksPerQuarter};
  std::atomic<bool> swingPending{false};
  std::atomic<float> dryTarget{0};
  std::atomic<float> wetTarget{0};
  // The editor's one-slot request to set a pattern's next-pattern byte: the pattern times 256
  // plus the byte in one word (kNoLinkRequest: none), so that the editor can replace a request
  // still waiting in one step that the audio thread either sees whole or not at all.
  static constexpr int kNoLinkRequest = -1;
  std::atomic<int> linkRequest{kNoLinkRequest};
};

// The host's time information for one call, as the engine uses it.
struct HostTime {
  double tempo = 0;          // beats per minute, finite and above 0
  double ppqPos = 0;         // the song position in quarter notes, finite
  bool hostRunning = false;  // the host plays or records
  bool cycleValid = false;   // cycleStartPos and cycleEndPos hold the host's loop
  double cycleStartPos = 0;  // quarter notes
  double cycleEndPos = 0;
};

// The audio-side state as a processing call leaves it (for the editor's views and for tests).
struct EngineSnapshot {
  double songTicks, patternAnchor, patternPos;
  int playingPattern, chainStart;
  bool waitingForSwitch, changePending, swingPending;
  int32_t switchTick;
  float envelope, cachedLaneValue, envelopeCoeff;
  float mix, dryGain, wetGain;
  int subBlockLength;
  SwingMap swingMap;
  int midiReadIndex;
};

class GateEngine {
 public:
  static constexpr int kEnvelopeFrames = 65536;  // the longest sub-block

  // The buffers for sub-blocks of up to `frames` frames: the envelope, the work buffer and both
  // power tables. Allocated aside (no lock held, never while processing) and handed over by
  // useBuffers.
  struct SubBlockBuffers {
    int frames = 0;
    std::unique_ptr<float[]> envelope, work, envelopePowerTable, levelPowers;
    bool ok() const { return envelope && work && envelopePowerTable && levelPowers; }
    // Nothing allocated (ok() false) when memory runs out.
    static SubBlockBuffers forFrames(int frames);
  };
  // The sub-block length at a sample rate, and so the buffers' size.
  static int subBlockFramesFor(float rate);

  // onPatternNote receives the pattern selections of queued MIDI notes. Allocates the buffers;
  // ready() says whether that worked.
  GateEngine(float sampleRate, PatternSelection onPatternNote);
  ~GateEngine();
  GateEngine(const GateEngine&) = delete;
  GateEngine& operator=(const GateEngine&) = delete;

  // (buffers.frames is above 0 exactly when the buffers are allocated: forFrames sets it only then.)
  bool ready() const { return buffers.frames > 0 && subBlockLength <= buffers.frames; }

  // ---- Written by the parameter side without the lock ----
  EngineTargets targets;

  // ---- Under `lock`, taken by the caller ----
  // The frames the buffers hold; buffers for other frames swapped in (the old ones handed back
  // in spare, to be freed once the lock is left). The caller then sets the sample rate or
  // resets, which size the sub-blocks to the buffers.
  int bufferFrames() const { return buffers.frames; }
  void useBuffers(SubBlockBuffers& spare);
  // Every value as construction leaves it (the buffers kept), for a sample rate.
  void reset(float sampleRate);
  // The map straight for a quarter-note unit, no swing change or link request pending: how
  // construction leaves the engine after selecting the first program.
  void startStraight();
  // The targets from the program's values, the patterns it plays, and a change to its selected
  // pattern by the snap rules.
  void loadProgram(ProgramRecord& program);
  // Meters and envelope reset, the smoothing constants and the sub-block length for the rate,
  // the levels set at once from the program's values (the caller then loads the program again).
  void setSampleRate(float rate, const ProgramRecord* program);
  // Back to the song's start, playing the program's selected pattern.
  void resume(const ProgramRecord* program);
  // Replaces the MIDI queue with the list's MIDI events, sorted by frame offset.
  void queueEvents(const VstEvents* events);
  // Copies the meters into out (when given) and zeroes them.
  void takeMeters(float* out);
  // One processing call: the gated stereo block into the outputs. The time is a usable one (a
  // finite tempo above 0, a finite position): the effect checks it and, without one, passes the
  // input through itself.
  void process(float** inputs, float** outputs, int frames, const HostTime& time);

  // ---- Any thread ----
  // Asks the audio thread to make target the next pattern of pattern (its nextLink target + 1)
  // at its next call; refused while an earlier request waits.
  bool setLinkRequest(int pattern, int target);
  // When a request for pattern still waits, it sets nextLink to link instead (0..16) and true;
  // false when none for pattern waits, and then every request taken before has been stored.
  bool replaceLinkRequest(int pattern, int link);
  // The playing pattern and position that the editor reads; each processing call publishes
  // them at its end (an editor driven without audio, as in its tests, may publish its own).
  void publishPlayState(int pattern, double pos) {
    shownPattern.store(pattern, std::memory_order_relaxed);
    shownPos.store(pos, std::memory_order_relaxed);
  }
  int shownPlayingPattern() const { return shownPattern.load(std::memory_order_relaxed); }
  double shownPatternPos() const { return shownPos.load(std::memory_order_relaxed); }
  // The current program's patterns, as loadProgram set them.
  PatternRecord* patterns() const { return currentPatterns; }

  // Under `lock` or with no processing running.
  EngineSnapshot snapshot() const;
  const MidiQueue& queuedEvents() const { return midiQueue; }
  // Off: every sub-block takes the general path, which the fast paths must match bit for bit
  // (a check of the fast paths, not a setting for hosts). Set while no processing runs.
  void setFastPaths(bool enabled) { fastPaths = enabled; }

 private:
  // What a sub-block's frames read and write: both input and both output channels.
  struct Buffers {
    const float* left;
    const float* right;
    float* outLeft;
    float* outRight;
    Buffers at(int pos) const { return {left + pos, right + pos, outLeft + pos, outRight + pos}; }
  };
  // The call's time line: ticks per frame and the host's loop in ticks.
  struct Timeline {
    double inc;
    bool cycle;
    double cycleStart;
    double cycleEnd;
  };
  // How the last call's buffers lay in memory: separate (or outputs exactly the inputs), or
  // sharing memory otherwise (inPlace: an output overlaps an input).
  struct BufferLayout {
    const float* in[2] = {nullptr, nullptr};
    const float* out[2] = {nullptr, nullptr};
    int frames = -1;
    bool separate = false;
    bool inPlace = false;
  };
  // The largest input and output magnitudes of the call so far.
  struct Peaks {
    float input = 0;
    float output = 0;
  };

  void fillEnvelopePowers();
  void fillLevelPowers();
  // Steps of a processing call (pattern_changes.cpp, general_path.cpp, fast_paths.h/.cpp).
  void playRequestedFrom(double anchor);  // the requested pattern plays from anchor on
  void switchToRequested(double anchor);  // the same, and the request is done
  void resolvePlayingPattern();           // chain resolution from chainStart and the anchor
  void resolveChainedPattern();           // the same for a chainStart that links on
  void decidePatternChange();             // a pending change, by the snap mode
  void snapToGrid(double grid, double lc, bool keepPending);  // the Quarter and Octave snaps
  // Answers whether every frame got the same gain; only envelopeBuffer[0] then holds it.
  bool renderEnvelope(int frames, const Timeline& timeline);
  void mixSubBlock(const Buffers& io, int frames, bool flat, Peaks* peaks);
  // Whether the fast paths may take a sub-block: nothing waits at a frame inside it and the
  // positions run forward; settled says whether the levels sit at their targets.
  bool steadyPreconditions(const Timeline& timeline, bool& settled,
                           kernels::MovingLevels& moving);
  // The positions and the lane index after a steady run to the sub-block's end.
  void endSteadyRun(double endPos, double endSong, float value, int index);
  // The common sub-block (see fast_paths.h) in one pass, and the sub-blocks after it up to
  // reach more frames when they follow the same lane value; answers the frames done (0: the
  // general path).
  int steadySubBlock(const Buffers& io, int frames, int reach, const Timeline& timeline,
                     Peaks& peaks);
  int steadyStretch(const Buffers& io, int frames, int reach, const Timeline& timeline,
                    Peaks& peaks, float value, int firstIndex, int lastIndex, double endPos,
                    double endSong, bool settled, const kernels::MovingLevels& moving);
  template <bool kSeparate>
  void runSubBlocks(float** inputs, float** outputs, int frames, bool inPlace,
                    const Timeline& timeline);
  // At a sub-block start: the smoother's run taken up afresh from where the envelope is once it
  // is kRebaseFrames long (its frame count then stays inside the power table).
  void renewLongRun() {
    if (runFrames >= kRebaseFrames) {
      runDistance = envelope - runValue;
      runFrames = 0;
    }
  }
  // For levels that are not settled: the levels' run for these targets (a new one when they
  // changed or the run is long), as moving levels for the kernels.
  kernels::MovingLevels followLevels(float mixTarget, float dryTarget, float wetTarget);
  // A steady sub-block whose lane reads two values one after the other, in two runs; answers 0
  // when it is not that case.
  int twoSteadyRuns(const Buffers& io, int frames, const Timeline& timeline, Peaks& peaks,
                    int firstIndex, float firstValue, int lastIndex, double endPos,
                    double endSong);
  void endOfPattern();
  void applySwing();
  void setSwingMap(const SwingMap& map);
  void wrapCycle(double cycleStart, double cycleEnd);
  void takeWaitingSwitch();

  PatternSelection onPatternNote;
  float rate;  // the sample rate

  // ---- Pattern and program (set under `lock`) ----
  ProgramRecord* currentProgram = nullptr;   // read for PtnChangeSnap and Transport
  PatternRecord* currentPatterns = nullptr;  // the current program's patterns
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
  SubBlockBuffers buffers;  // what the pointers below point into
  float* envelopeBuffer = nullptr;  // one gain per frame of a sub-block
  // The smoother's decay: envelopePowers[k] = (1 - envelopeCoeff)^(k + 1) for k from 0 to
  // powerCount() - 1.
  float* envelopePowers = nullptr;
  static constexpr int kEnvelopeSlack = 4;  // room for a four-frame store past the last frame
  // A run is taken up afresh at a sub-block start once kRebaseFrames long, so its frame count
  // stays below kRebaseFrames + a sub-block (and the four-frame stores' slack).
  static int powerCount(int frames) { return kRebaseFrames + frames + kEnvelopeSlack; }

  // ---- Processing and transport ----
  bool fastPaths = true;
  MidiQueue midiQueue;
  double prevPpq = 0;
  int32_t switchTick = 0;
  float mix = 0;
  float dryGain = 0;
  float wetGain = 0;
  float levelCoeff = 0;
  // The levels' run: since the three targets became those in levelRun, level x at frame k of the
  // run lies at target + (start - target) * levelPowers[k] (levelRun holds the start values and
  // the targets), levelRunFrames frames of it done. Taken up afresh from where the levels are
  // when a target changes, at a sub-block start once it is kRebaseFrames long, and after the
  // levels were set directly (levelRunFrames -1).
  kernels::MovingLevels levelRun{};
  int levelRunFrames = -1;
  // levelPowers[k] = (1 - levelCoeff)^(k + 1) for k from 0 to powerCount() - 1: the levels'
  // closed form (see kernels::applyMovingLevels).
  float* levelPowers = nullptr;
  float levelPowersCoeff = std::numeric_limits<float>::quiet_NaN();  // what they are for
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
  BufferLayout lastLayout;
  float* workBuffer = nullptr;  // one sub-block of input frames: bufferFrames() left, then right
  float meters[kMeterCount] = {};
  // playingPattern and patternPos for the editor, published at the end of each processing call.
  std::atomic<int> shownPattern{0};
  std::atomic<double> shownPos{0};
};
