// The MIDI events of the current event list, sorted by their frame offset.
#pragma once

#include <cstdint>

struct VstMidiEvent;

// The notes that select patterns: 36..51 select patterns 0..15 (A..P), on any channel. The
// pattern a note-on of note selects, or -1.
inline int patternOfNote(uint8_t note) { return note >= 36 && note <= 51 ? note - 36 : -1; }

struct QueuedEvent {
  int32_t deltaFrames;  // frame offset in the block
  uint8_t kind;         // 0 note-on, 1 note-off (or note-on of velocity 0), 2 control change,
                        // 3 pitch bend, 4 channel pressure
  uint8_t channel;      // low four bits of the status byte
  uint8_t data1;
  uint8_t data2;
  // The pattern the event selects when processing reaches it (a note-on of velocity above 0
  // whose note selects one), or -1 for events that only pass.
  int8_t selectedPattern;
};

struct MidiQueue {
  static constexpr int kCapacity = 256;
  QueuedEvent events[kCapacity];
  int readIndex = 0;
  int count = 0;

  void clear() { readIndex = count = 0; }
  // Queues a note-on, note-off, control change, pitch bend or channel pressure; a note-on with a
  // velocity above 0 selects the pattern of its note. Other messages, and anything once the queue is full, are
  // not queued (the answer is false). An offset below -1 would make the position in the block
  // run backwards: such an event is queued at offset 0 and so applies at the block's start.
  // An offset of -1 is kept and never applied.
  bool push(const VstMidiEvent& event);
  // Ascending by offset compared as unsigned 32-bit numbers, so that -1 sorts last.
  void sortByOffset();
  // The next event to apply, or null.
  const QueuedEvent* next() const { return readIndex < count ? &events[readIndex] : nullptr; }
};
