// Queuing and ordering the host's MIDI events.
#include "plugin/midi_queue.h"

#include "host/vst/aeffect.h"

// Appends in arrival order and leaves the queue unsorted, so sortByOffset must run before next()
// can hand events out by offset. A refused message leaves count and the stored events as they
// were.
bool MidiQueue::push(const VstMidiEvent& event) {
  if (count >= kCapacity) return false;
  const uint8_t status = static_cast<uint8_t>(event.midiData[0]);
  const uint8_t data1 = static_cast<uint8_t>(event.midiData[1]);
  const uint8_t data2 = static_cast<uint8_t>(event.midiData[2]);
  QueuedEvent queued{};
  queued.selectedPattern = -1;
  // The mask drops the channel: status 0x93 is taken as 0x90, and its 3 is kept in channel below.
  switch (status & 0xF0) {
    case 0x90:
      queued.kind = data2 != 0 ? 0 : 1;
      if (data2 != 0) queued.selectedPattern = static_cast<int8_t>(patternOfNote(data1));
      break;
    case 0x80: queued.kind = 1; break;
    case 0xB0: queued.kind = 2; break;
    case 0xE0: queued.kind = 3; break;
    case 0xD0: queued.kind = 4; break;
    default: return false;
  }
  queued.deltaFrames = event.deltaFrames < -1 ? 0 : event.deltaFrames;
  queued.channel = status & 0x0F;
  queued.data1 = data1;
  queued.data2 = data2;
  events[count++] = queued;
  return true;
}

void MidiQueue::sortByOffset() {
  // Insertion sort: at most 256 events, usually a handful and already in order.
  for (int i = 1; i < count; ++i) {
    const QueuedEvent moving = events[i];
    // As unsigned, -1 becomes 4294967295, so offsets 5, -1, 0 end as 0, 5, -1.
    const uint32_t key = static_cast<uint32_t>(moving.deltaFrames);
    int j = i;
    // The strict comparison keeps events of equal offset in arrival order; with >= they would
    // swap.
    for (; j > 0 && static_cast<uint32_t>(events[j - 1].deltaFrames) > key; --j)
      events[j] = events[j - 1];
    events[j] = moving;
  }
}
