/*
 * Turns a count of rendered frames into song positions, and from these derives the time
 * information, the loop wraps and the MIDI events of each block. Two positions run side by side:
 * the song's, which stands still while stopped and wraps in a loop, and a virtual one that always
 * moves on. For each block the calls go takeDueChanges(), fillTimeInfo(), segments(), events(),
 * advance(). segments() only works out where the song will be next; advance() makes that the
 * current position.
 */
#include "tools/tm1-render/transport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A position that lands on a frame within this many frames counts as on it, so that rounding in
// the position does not move an event or a boundary by a whole frame.
constexpr double kFrameTolerance = 1e-4;

VstMidiEvent midiEvent(int offset, unsigned char status, int note, int velocity) {
  VstMidiEvent event;
  std::memset(&event, 0, sizeof event);
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = offset;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(note);
  event.midiData[2] = static_cast<char>(velocity);
  return event;
}

}  // namespace

// At 120 BPM and 48000 Hz a frame is 1/24000 of a quarter and a sixteenth is 6000 frames. A
// sixteenth is at least one frame, so a note-off never falls on its own note-on.
Transport::Transport(const Options& options, double rate)
    : tempo(options.tempo),
      sampleRate(rate),
      quarterPerFrame(options.tempo / (60.0 * rate)),
      playing(!options.stopped),
      looping(options.loop),
      loopStart(options.loopStart),
      loopEnd(options.loopEnd),
      notes(options.notes),
      sixteenthFrames(std::max<int64_t>(1, std::llround(0.25 / quarterPerFrame))),
      songBase(options.startPpq),
      virtualBase(options.startPpq) {
  changes = options.changes;
  // The stable sort keeps changes at the same quarter in the order in which the options give them.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TimedChange& a, const TimedChange& b) { return a.ppq < b.ppq; });
}

void Transport::setTempo(double bpm) {
  // Both positions are fixed at the old tempo before quarterPerFrame changes; otherwise the frames
  // already played would be revalued at the new one. Note-offs already pending keep their frame.
  songBase = positionAfter(songBase, songFrames);
  songFrames = 0;
  virtualBase = positionAfter(virtualBase, virtualFrames);
  virtualFrames = 0;
  tempo = bpm;
  quarterPerFrame = bpm / (60.0 * sampleRate);
  sixteenthFrames = std::max<int64_t>(1, std::llround(0.25 / quarterPerFrame));
}

std::vector<TimedChange> Transport::takeDueChanges(int frames) {
  std::vector<TimedChange> due;
  if (changes.empty()) return due;
  double end = 0;
  // The end is measured at the tempo before any change. In a block that wraps, the furthest
  // position lies before the wrap, hence the maximum over all segments.
  for (const Segment& segment : segments(frames))
    end = std::max(end, segment.ppq + segment.frames * quarterPerFrame);
  // These segments were only a probe: a tempo or transport change below makes them wrong, so they
  // must be worked out again.
  blockSegments.clear();
  auto it = changes.begin();
  for (; it != changes.end() && it->ppq < end; ++it) {
    due.push_back(*it);
    switch (it->kind) {
      case TimedChange::Kind::tempo: setTempo(it->value); break;
      case TimedChange::Kind::stop:
      case TimedChange::Kind::play: {
        const bool play = it->kind == TimedChange::Kind::play;
        // Stopping a stopped song or starting a playing one is not reported as a change.
        if (play != playing) transportChanged = true;
        playing = play;
        break;
      }
      case TimedChange::Kind::parameter: break;
    }
  }
  changes.erase(changes.begin(), it);
  return due;
}

void Transport::fillTimeInfo(VstTimeInfo& info) const {
  const double ppq = positionAfter(songBase, songFrames);
  info = VstTimeInfo();
  // Derived from the song position at the current tempo, not from the frames rendered: quarter 8
  // at 120 BPM and 48000 Hz gives 192000.
  info.samplePos = ppq / quarterPerFrame;
  info.sampleRate = sampleRate;
  info.ppqPos = ppq;
  info.tempo = tempo;
  info.barStartPos = std::floor(ppq / 4.0) * 4.0;
  info.timeSigNumerator = 4;
  info.timeSigDenominator = 4;
  info.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  if (playing) info.flags |= kVstTransportPlaying;
  if (firstBlock || transportChanged) info.flags |= kVstTransportChanged;
  if (looping) {
    info.cycleStartPos = loopStart;
    info.cycleEndPos = loopEnd;
    info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
  }
}

const std::vector<Transport::Segment>& Transport::segments(int frames) {
  blockSegments.clear();
  if (!playing) {
    blockSegments.push_back({0, frames, positionAfter(virtualBase, virtualFrames)});
    // The song stays where it is, so that playing resumes from the same place.
    nextBase = songBase;
    nextFrames = songFrames;
    return blockSegments;
  }
  double base = songBase;
  int64_t since = songFrames;
  int offset = 0;
  while (offset < frames) {
    const double ppq = positionAfter(base, since);
    // A position at or past the loop's end is not pulled back; it plays on as if there were no
    // loop.
    const bool insideLoop = looping && ppq < loopEnd;
    int count = frames - offset;
    if (insideLoop) {
      // Rounding up includes the last frame that starts before the end: 2.3 frames become 3, while
      // 3.00005 stays 3 thanks to the tolerance. At least one frame is taken, so the loop always
      // moves forward.
      const double toEnd = std::ceil((loopEnd - ppq) / quarterPerFrame - kFrameTolerance);
      if (toEnd < count) count = std::max(1, static_cast<int>(toEnd));
    }
    blockSegments.push_back({offset, count, ppq});
    offset += count;
    since += count;
    // The loop holds a position inside it: reaching its end sends the position back to its
    // start, carrying the part of a frame by which it went past.
    if (insideLoop) {
      const double end = positionAfter(base, since);
      if (end >= loopEnd - kFrameTolerance * quarterPerFrame) {
        base = loopStart + std::max(0.0, end - loopEnd);
        since = 0;
      }
    }
  }
  nextBase = base;
  nextFrames = since;
  return blockSegments;
}

const std::vector<VstMidiEvent>& Transport::events(int frames) {
  blockEvents.clear();
  for (const Segment& segment : blockSegments) {
    for (const NoteOption& note : notes) {
      const double at = std::ceil((note.ppq - segment.ppq) / quarterPerFrame - kFrameTolerance);
      // The end is exclusive: a note on the first frame after a segment belongs to the next one
      // and is not played twice.
      if (at < 0 || at >= segment.frames) continue;
      const int offset = segment.offset + static_cast<int>(at);
      blockEvents.push_back(midiEvent(offset, 0x90, note.note, 100));
      // Note-offs count in elapsed frames, so neither a loop wrap nor a stop moves them, and they
      // can wait across blocks.
      pendingOffs.push_back({elapsedFrames + offset + sixteenthFrames, note.note});
    }
  }
  // Runs after the note-ons, so a note shorter than the rest of the block also ends within it.
  for (auto it = pendingOffs.begin(); it != pendingOffs.end();) {
    if (it->frame < elapsedFrames + frames) {
      blockEvents.push_back(midiEvent(static_cast<int>(it->frame - elapsedFrames), 0x80, it->note, 0));
      it = pendingOffs.erase(it);
    } else {
      ++it;
    }
  }
  // By offset; at the same offset a note-off goes first, so that a note repeated where the last
  // one ends is not cut off at once.
  std::stable_sort(blockEvents.begin(), blockEvents.end(), [](const VstMidiEvent& a, const VstMidiEvent& b) {
    if (a.deltaFrames != b.deltaFrames) return a.deltaFrames < b.deltaFrames;
    return (a.midiData[0] & 0xf0) == 0x80 && (b.midiData[0] & 0xf0) != 0x80;
  });
  return blockEvents;
}

void Transport::advance(int frames) {
  // Without a segments() call for this block, nextBase and nextFrames would be stale.
  if (blockSegments.empty()) segments(frames);
  firstBlock = false;
  transportChanged = false;
  elapsedFrames += frames;
  virtualFrames += frames;
  songBase = nextBase;
  songFrames = nextFrames;
  blockSegments.clear();
}
