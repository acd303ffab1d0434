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

void SongClock::apply(const Position& p) {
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
  if (std::isfinite(position)) base = position;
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
