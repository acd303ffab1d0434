// The host's transport as time:Position events tell it, between events moving on by itself at the
// last tempo and speed: the song position in quarter notes at any frame of the stream, and the
// VST 2 time information the effect reads for a processing call starting there.
#pragma once

#include <cstdint>

#include "host/vst/aeffect.h"

class SongClock {
 public:
  // What a time:Position event may carry; a field it lacks keeps its last value.
  struct Position {
    enum Field { kBar, kBarBeat, kBeat, kBeatsPerBar, kBeatUnit, kTempo, kSpeed, kFieldCount };
    unsigned has = 0;            // a bit (1 << Field) for each field the event carries
    double value[kFieldCount];   // a field's value where its bit is set
    bool carries(Field field) const { return (has >> field) & 1u; }
  };

  explicit SongClock(double sampleRate = 48000) : rate(sampleRate) {
    quarterPerFrame = bpmQuarters / (60.0 * rate);
  }
  void setSampleRate(double sampleRate);

  // The position event, at the frame where the clock stands now: a position (bar and beat in the
  // bar, else the beat count) replaces the song position, unless the song plays on at the same
  // tempo and speed and the position lies within a host's rounding (two of Ardour's ticks,
  // 1/960 beat) of the clock's;
  // tempo and speed that are not usable numbers (tempo not above 0) are ignored. True when the
  // tempo, speed or meter changed (the time information beyond the song position is then new).
  bool apply(const Position& position);
  // Moves on by frames at the current tempo and speed.
  void advance(int64_t frames) { sinceBase += frames; }

  // The song position where the clock stands, in quarter notes.
  double ppq() const { return base + static_cast<double>(sinceBase) * quarterPerFrame * speed; }
  double tempo() const { return bpmQuarters; }
  bool playing() const { return speed != 0; }
  // The time information for a processing call starting where the clock stands.
  void fillTimeInfo(VstTimeInfo& info) const;

 private:
  void rebase();

  double rate;
  double base = 0;        // the song position at the last event (quarter notes)
  int64_t sinceBase = 0;  // frames since then
  double bpmQuarters = 120;  // quarter notes per minute
  double beatTempo = 120;    // the host's tempo: the meter's beats per minute
  double quarterPerFrame = 120 / (60.0 * 48000);  // bpmQuarters / (60 x rate)
  double speed = 0;          // 0 stopped, 1 playing
  double beatsPerBar = 4;
  double beatUnit = 4;
  double quartersPerBeat = 1;  // 4 / beatUnit
};
