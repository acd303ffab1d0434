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

// A host that sends a position every block repeats the meter, tempo and speed each time: a value
// equal to the clock's is known good and costs one comparison; only a new one is checked and
// taken.
bool SongClock::apply(const Position& p) {
  using F = Position;
  const double now = ppq();
  bool meterChanged = false, runChanged = false;  // meter; tempo or speed
  if (p.carries(F::kBeatsPerBar)) {
    const double v = p.value[F::kBeatsPerBar];
    if (v != beatsPerBar && v > 0 && std::isfinite(v)) beatsPerBar = v, meterChanged = true;
  }
  // Positions and tempo come in the meter's beats; the effect counts quarter notes.
  if (p.carries(F::kBeatUnit)) {
    const double v = p.value[F::kBeatUnit];
    if (v != beatUnit && v >= 1 && std::isfinite(v)) {
      beatUnit = v;
      quartersPerBeat = 4.0 / beatUnit;
      beatTempo = NAN;  // the next tempo is counted in the new beat, even if the same number
      meterChanged = true;
    }
  }
  if (p.carries(F::kTempo)) {
    const double v = p.value[F::kTempo];
    if (v != beatTempo && v > 0 && std::isfinite(v)) {
      beatTempo = v;
      const double bpm = v * quartersPerBeat;
      if (bpm != bpmQuarters) {
        bpmQuarters = bpm;
        quarterPerFrame = bpmQuarters / (60.0 * rate);
        runChanged = true;
      }
    }
  }
  if (p.carries(F::kSpeed)) {
    const double v = p.value[F::kSpeed];
    if (v != speed && std::isfinite(v)) speed = v, runChanged = true;
  }
  double position = NAN;
  if (p.carries(F::kBar))
    position = (p.value[F::kBar] * beatsPerBar +
                (p.carries(F::kBarBeat) ? p.value[F::kBarBeat] : 0.0)) * quartersPerBeat;
  else if (p.carries(F::kBeat))
    position = p.value[F::kBeat] * quartersPerBeat;
  // While the song plays on at the same tempo and speed, a position within the host's rounding
  // of where the clock stands is that place, rounded: the clock keeps its own, exact, place and
  // counts on from where it counted before, so that its positions are the very numbers it gives
  // without the event (a host that sends one every block would otherwise move the gate's edges
  // by up to a tick each block). Any other position is a move of the song and is taken.
  if (!runChanged && speed > 0 &&
      std::fabs(position - now) <= kHostRoundingBeats * quartersPerBeat)
    return meterChanged;
  // Without a usable position the song goes on from where the clock stands, at the new tempo.
  base = std::isfinite(position) ? position : now;
  sinceBase = 0;
  return meterChanged || runChanged;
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
