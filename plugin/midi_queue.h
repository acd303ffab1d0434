// The MIDI events of the current event list, sorted by their frame offset.
#pragma once

#include <cstdint>

class VstXSynth;

struct QueuedEvent {
  int32_t deltaFrames;  // frame offset in the block
  uint8_t kind;         // 0 note-on, 1 note-off (or note-on of velocity 0), 2 control change,
                        // 3 pitch bend, 4 channel pressure
  uint8_t channel;      // low four bits of the status byte
  uint8_t data1;
  uint8_t data2;
  // What the event does when processing reaches it; null for events that only pass.
  void (*apply)(VstXSynth& effect, const QueuedEvent& event);
};

struct MidiQueue {
  static constexpr int kCapacity = 256;
  QueuedEvent events[kCapacity];
  int readIndex = 0;
  int count = 0;
};
