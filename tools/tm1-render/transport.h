// The host's song position while rendering: tempo in 4/4, playing or stopped, an optional loop
// (cycle) whose end sends the position back to its start, and the MIDI notes placed on it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/vst/aeffect.h"
#include "tools/tm1-render/options.h"

class Transport {
 public:
  // A run of frames in one block over which the position rises steadily: the block's frames
  // from `offset` on, `frames` of them, the first at song position `ppq`.
  struct Segment {
    int offset;
    int frames;
    double ppq;
  };

  explicit Transport(const Options& options, double sampleRate);

  double quartersPerFrame() const { return quarterPerFrame; }
  // The time information for the next block: position at its first frame.
  void fillTimeInfo(VstTimeInfo& info) const;
  // The positions of the next block's frames. Playing, they follow the song (wrapping at the
  // loop's end); stopped, they are where the song would be had it played on from --start-ppq,
  // which is what places notes and report eighths in rendered time.
  const std::vector<Segment>& segments(int frames);
  // The MIDI events of the next block (note-ons from the notes, note-offs a sixteenth after
  // them), sorted by frame offset. Call after segments().
  const std::vector<VstMidiEvent>& events(int frames);
  // The timed changes of the options that the next block reaches (those at a quarter before
  // its end), in the order of their quarters, each once. Tempo and transport changes take
  // effect here, from the block's start; the caller sets the parameters before processing it.
  // Call before fillTimeInfo and segments().
  std::vector<TimedChange> takeDueChanges(int frames);
  // Moves on by the block just processed.
  void advance(int frames);

 private:
  double positionAfter(double base, int64_t frames) const { return base + frames * quarterPerFrame; }
  // A new tempo from the current position on (positions rebased, so they do not jump).
  void setTempo(double bpm);

  double tempo;
  double sampleRate;
  double quarterPerFrame;
  bool playing;
  bool looping;
  double loopStart;
  double loopEnd;
  bool firstBlock = true;
  bool transportChanged = false;  // a stop or start before the next block
  std::vector<TimedChange> changes;  // not yet taken, by quarter
  std::vector<NoteOption> notes;
  int64_t sixteenthFrames;

  // Song position: base + framesSinceBase × quarterPerFrame (rebased at each wrap, so that it
  // does not drift over long renders).
  double songBase;
  int64_t songFrames = 0;
  double nextBase = 0;  // the song position after the block of the last segments() call
  int64_t nextFrames = 0;
  // Where a stopped song would be (rendered time from --start-ppq): virtualBase +
  // virtualFrames × quarterPerFrame.
  double virtualBase;
  int64_t virtualFrames = 0;
  int64_t elapsedFrames = 0;

  struct PendingOff {
    int64_t frame;  // elapsed frame
    int note;
  };
  std::vector<PendingOff> pendingOffs;
  std::vector<Segment> blockSegments;
  std::vector<VstMidiEvent> blockEvents;
};
