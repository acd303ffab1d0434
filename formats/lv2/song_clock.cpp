#include "formats/lv2/song_clock.h"

#include <cmath>

void SongClock::setSampleRate(double sampleRate) {
  rebase();
  if (sampleRate > 0 && std::isfinite(sampleRate)) rate = sampleRate;
  quarterPerFrame = bpmQuarters / (60.0 * rate);
}

void SongClock::rebase() {
  base = ppq();
  sinceBase = 0;
}

namespace {

// How far a host's song position may lie from the exact place through rounding: Ardour writes
// the beat in the bar rounded down to its tick, 1/1920 beat, as a float (whose own rounding
// may take it just past one tick). Two ticks: 25 frames at 120 BPM and 48 kHz, far below any
// move of the song the gate tells from its own running on.
constexpr double kHostRoundingBeats = 2.0 / 1920.0;

}  // namespace

void SongClock::apply(const Position& p) {
  const double wasBase = base, wasBpm = bpmQuarters, wasSpeed = speed;
  const int64_t wasSinceBase = sinceBase;
  rebase();
  if (p.hasBeatsPerBar && p.beatsPerBar > 0 && std::isfinite(p.beatsPerBar))
    beatsPerBar = p.beatsPerBar;
  // Positions and tempo come in the meter's beats; the effect counts quarter notes. (Hosts send
  // a position every block while playing: the divisions are redone only when a value changes.)
  if (p.hasBeatUnit && p.beatUnit >= 1 && std::isfinite(p.beatUnit) && p.beatUnit != beatUnit) {
    beatUnit = p.beatUnit;
    quartersPerBeat = 4.0 / beatUnit;
  }
  if (p.hasTempo && p.tempo > 0 && std::isfinite(p.tempo)) {
    const double bpm = p.tempo * quartersPerBeat;
    if (bpm != bpmQuarters) {
      bpmQuarters = bpm;
      quarterPerFrame = bpmQuarters / (60.0 * rate);
    }
  }
  if (p.hasSpeed && std::isfinite(p.speed)) speed = p.speed;
  double position = NAN;
  if (p.hasBar)
    position = (p.bar * beatsPerBar + (p.hasBarBeat ? p.barBeat : 0.0)) * quartersPerBeat;
  else if (p.hasBeat)
    position = p.beat * quartersPerBeat;
  if (!std::isfinite(position)) return;
  // While the song plays on at the same tempo and speed, a position within the host's rounding
  // of where the clock stands is that place, rounded: the clock keeps its own, exact, place (a
  // host that sends one every block would otherwise move the gate's edges by up to a tick each
  // block). Any other position is a move of the song and is taken.
  const bool steady = speed > 0 && speed == wasSpeed && bpmQuarters == wasBpm;
  if (steady && std::fabs(position - base) <= kHostRoundingBeats * quartersPerBeat) {
    // Counted on from the same place as before, so that its positions are the very numbers it
    // gives without the event.
    base = wasBase;
    sinceBase = wasSinceBase;
    return;
  }
  base = position;
}

// What the effect asks for (position, tempo, playing) and the meter; the fields it does not
// read stay as they were and are not flagged as valid.
void SongClock::fillTimeInfo(VstTimeInfo& info) const {
  info.ppqPos = ppq();
  // A song that runs at a fraction of its tempo (varispeed) moves its position at that rate.
  info.tempo = speed > 0 ? bpmQuarters * speed : bpmQuarters;
  info.sampleRate = rate;
  info.timeSigNumerator = static_cast<VstInt32>(beatsPerBar);
  info.timeSigDenominator = static_cast<VstInt32>(beatUnit);
  info.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
  if (playing()) info.flags |= kVstTransportPlaying;
}
