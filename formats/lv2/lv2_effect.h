// One LV2 instance of Tidemill1: the effect, hosted as a VST 2 host would host it, fed from the
// instance's ports. The DSP binary runs it; the UI binary reaches it through instance-access
// (its LV2_Handle is this object) to open the effect's editor on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include "formats/lv2/port_values.h"
#include "formats/lv2/song_clock.h"
#include "host/vst/aeffect.h"
#include "plugin/program_record.h"

class VstXSynth;

// What the effect's editor asks of the window that holds it (the UI binary's answer).
class Lv2EditorHost {
 public:
  virtual ~Lv2EditorHost() {}
  // The editor's window has a new size.
  virtual void sizeWindow(int width, int height) = 0;
};

// The URIDs the instance uses, mapped once at instantiation.
struct Lv2Urids {
  uint32_t atomBlank, atomObject, atomSequence, atomChunk, atomInt, atomLong, atomFloat,
      atomDouble;
  uint32_t midiEvent;
  uint32_t timePosition, timeBar, timeBarBeat, timeBeat, timeBeatsPerBar, timeBeatUnit,
      timeBeatsPerMinute, timeSpeed;
  uint32_t stateBank, stateProgram;
};

class Lv2Effect {
 public:
  // The effect at rate, its state as a new VST 2 instance's; null when a feature it needs
  // (urid:map) is missing or memory runs out.
  static Lv2Effect* create(double rate, const LV2_Feature* const* features);
  ~Lv2Effect();
  Lv2Effect(const Lv2Effect&) = delete;
  Lv2Effect& operator=(const Lv2Effect&) = delete;

  VstXSynth& effect() { return *synth; }
  const Lv2Urids& urids() const { return ids; }

  // ---- Audio side (the host's run thread) ----
  void connectPort(uint32_t port, void* data);
  void activate();
  // One block: control changes first, then the audio in segments split at the position
  // events, each segment with the MIDI events inside it.
  void run(uint32_t frames);

  // ---- The UI binary (its own thread) ----
  // The window that holds the editor, or null when it goes.
  void setEditorHost(Lv2EditorHost* host) { editorHost.store(host); }

 private:
  Lv2Effect(double rate, const Lv2Urids& ids);
  static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                VstIntPtr value, void* ptr, float opt);
  void runWithEvents(uint32_t frames) __attribute__((noinline));
  void followControls();
  void takeControls();
  int timeField(uint32_t key) const;
  void readPosition(const void* object);
  void processFrames(uint32_t from, uint32_t frames);
  void processSegment(uint32_t from, uint32_t to, const LV2_Atom_Sequence* midi,
                      const void*& nextMidi);

  double rate;
  Lv2Urids ids;
  std::unique_ptr<VstXSynth> synth;
  std::atomic<Lv2EditorHost*> editorHost{nullptr};

  // Ports.
  const float* audioIn[2] = {nullptr, nullptr};
  float* audioOut[2] = {nullptr, nullptr};
  const LV2_Atom_Sequence* midiIn = nullptr;
  const LV2_Atom_Sequence* timeIn = nullptr;
  // Each control port's buffer (noValue while the host connects none), and the bits of its
  // value when it was last looked at: one pass over the eight compares bits, without a branch
  // per port, and only a port whose bits changed is looked at further.
  const float* controls[kNumParams];
  uint32_t lastControlBits[kNumParams];
  float noValue;

  // The position keys' fields by key - timeKeyBase (field + 1; 0 for any other key), used when
  // the seven keys lie within kTimeKeySpan of each other.
  static constexpr uint32_t kTimeKeySpan = 64;
  bool timeKeysInTable = false;
  uint32_t timeKeyBase = 0;
  uint8_t timeKeyField[kTimeKeySpan];

  // The transport and what the effect reads of it for the call in progress.
  SongClock clock;
  VstTimeInfo timeInfo{};

  // The MIDI events of one segment, handed to the effect as a VST 2 host hands them.
  static constexpr int kMaxEvents = 256;
  VstMidiEvent midiEvents[kMaxEvents];
  std::unique_ptr<unsigned char[]> eventListMemory;  // a VstEvents of kMaxEvents pointers
  VstEvents* eventList = nullptr;
};
