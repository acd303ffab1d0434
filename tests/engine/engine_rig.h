// A small host for the engine's tests: constructs the effect with a callback that answers time
// information, plays blocks of audio while advancing the host position like a playing host
// (with an optional loop), delivers MIDI, and reads the engine's state.
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/vst/aeffect.h"
#include "plugin/program_record.h"
#include "plugin/vstxsynth.h"
#include "tests/common/test_platform.h"
#include "tests/engine/signal_checks.h"

// The engine's state as the last call left it.
inline EngineSnapshot engineState(VstXSynth& effect) { return effect.gateEngine().snapshot(); }

// One MIDI message with its frame offset.
struct MidiMessage {
  int32_t offset;
  uint8_t status, data1, data2;
};

class EngineRig {
 public:
  static constexpr double kTicksPerQuarter = 144.0;

  explicit EngineRig(double rate = 48000) : rate(rate) {
    tm1test::useNoDefaultBank();
    effect = std::make_unique<VstXSynth>(&EngineRig::callback);
    effect->getAeffect()->user = this;
    time.tempo = 120;
    time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  }

  VstXSynth& fx() { return *effect; }
  PatternRecord& pattern(int p) { return effect->getCurrentPatterns()[p]; }
  // Sets lane 0 of pattern p tick by tick.
  template <typename F>
  void setLane(int p, F valueAt) {
    for (int t = 0; t < kLaneTicks; ++t) pattern(p).lanes[0][t] = valueAt(t);
  }
  // Dry/Wet 1 fully wet and WetLvl at unity: with an input of 1 the output is the envelope.
  void wetOnly() {
    effect->setParameter(kDryWet, 1.0f);
    effect->setParameter(kWetLvl, 0.5f);
  }
  // What a host does before the first block.
  void start(double startPpq = 0) {
    effect->setSampleRate(static_cast<float>(rate));
    effect->resume();
    ppqStart = startPpq;
    framesPlayed = 0;
    time.ppqPos = startPpq;
  }
  void setLoop(double startQuarter, double endQuarter) {
    loop = true;
    time.cycleStartPos = startQuarter;
    time.cycleEndPos = endQuarter;
    time.flags |= kVstCyclePosValid | kVstTransportCycleActive;
  }
  void stopHost() { time.flags &= ~kVstTransportPlaying; }

  double ticksPerFrame() const { return kTicksPerQuarter * time.tempo / (60.0 * rate); }
  // The frame (from the start of playing) at which the song reaches tick t.
  double frameOfTick(double t) const {
    return (t - ppqStart * kTicksPerQuarter) / ticksPerFrame();
  }

  void sendMidi(const std::vector<MidiMessage>& messages) {
    std::vector<VstMidiEvent> events(messages.size());
    std::vector<VstEvent*> pointers;
    for (size_t i = 0; i < messages.size(); ++i) {
      events[i] = VstMidiEvent{};
      events[i].type = kVstMidiType;
      events[i].byteSize = sizeof(VstMidiEvent);
      events[i].deltaFrames = messages[i].offset;
      events[i].midiData[0] = static_cast<char>(messages[i].status);
      events[i].midiData[1] = static_cast<char>(messages[i].data1);
      events[i].midiData[2] = static_cast<char>(messages[i].data2);
      pointers.push_back(reinterpret_cast<VstEvent*>(&events[i]));
    }
    std::vector<char> list(sizeof(VstEvents) + sizeof(VstEvent*) * (pointers.size() + 2));
    VstEvents* header = reinterpret_cast<VstEvents*>(list.data());
    header->numEvents = static_cast<VstInt32>(pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i) header->events[i] = pointers[i];
    effect->processEvents(header);
  }

  // Processes one block of the given stereo input; the host position then moves on by the
  // block when the host is playing, wrapping at the loop's end like a host's cycle.
  void processBlock(float* left, float* right, float* outLeft, float* outRight, int frames,
                    bool accumulate = false) {
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    if (accumulate)
      effect->process(in, out, frames);
    else
      effect->processReplacing(in, out, frames);
    if (time.flags & kVstTransportPlaying) {
      framesPlayed += frames;
      double ppq = ppqStart + framesPlayed * time.tempo / (60.0 * rate);
      if (loop && time.cycleEndPos > time.cycleStartPos && ppq >= time.cycleEndPos) {
        const double length = time.cycleEndPos - time.cycleStartPos;
        ppq = time.cycleStartPos + std::fmod(ppq - time.cycleStartPos, length);
      }
      time.ppqPos = ppq;
    }
  }

  // Plays frames of a constant input on both channels in blocks; returns the left output.
  // midiAt(blockStart, blockFrames) may return MIDI for each block.
  template <typename Midi>
  std::vector<float> play(int frames, int block, Midi midiAt, float input = 1.0f) {
    std::vector<float> result;
    result.reserve(frames);
    std::vector<float> l(block), r(block), ol(block), orr(block);
    for (int done = 0; done < frames; done += block) {
      const int n = frames - done < block ? frames - done : block;
      std::vector<MidiMessage> midi = midiAt(done, n);
      if (!midi.empty()) sendMidi(midi);
      for (int i = 0; i < n; ++i) l[i] = r[i] = input;
      processBlock(l.data(), r.data(), ol.data(), orr.data(), n);
      result.insert(result.end(), ol.begin(), ol.begin() + n);
    }
    return result;
  }
  std::vector<float> play(int frames, int block, float input = 1.0f) {
    return play(frames, block, [](int, int) { return std::vector<MidiMessage>{}; }, input);
  }

  VstTimeInfo time{};
  bool answerTime = true;
  int timeRequests = 0;
  double rate;

 private:
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == 1) return 2400;  // audioMasterVersion
    if (opcode == 7 && effect && effect->user) {  // audioMasterGetTime
      EngineRig* rig = static_cast<EngineRig*>(effect->user);
      ++rig->timeRequests;
      return rig->answerTime ? reinterpret_cast<VstIntPtr>(&rig->time) : 0;
    }
    return 0;
  }

  std::unique_ptr<VstXSynth> effect;
  double ppqStart = 0;
  long framesPlayed = 0;
  bool loop = false;
};
