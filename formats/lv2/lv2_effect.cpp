// The LV2 instance's audio side. Nothing in run() allocates, waits on anything but the effect's
// `lock` (inside its processing and event calls) or calls the system.
#include "formats/lv2/lv2_effect.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include "formats/lv2/effect_factory.h"
#include "formats/lv2/lv2_uris.h"
#include "plugin/vstxsynth.h"

namespace {

constexpr VstIntPtr kHostVersion = 2400;

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
      return static_cast<const LV2_URID_Map*>(features[i]->data);
  return nullptr;
}

// A number atom of any of the four numeric types.
bool numberOf(const LV2_Atom* atom, const Lv2Urids& ids, double& out) {
  if (!atom) return false;
  if (atom->type == ids.atomFloat && atom->size >= sizeof(float))
    out = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
  else if (atom->type == ids.atomDouble && atom->size >= sizeof(double))
    out = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
  else if (atom->type == ids.atomInt && atom->size >= sizeof(int32_t))
    out = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
  else if (atom->type == ids.atomLong && atom->size >= sizeof(int64_t))
    out = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
  else
    return false;
  return true;
}

}  // namespace

Lv2Effect* Lv2Effect::create(double rate, const LV2_Feature* const* features) {
  const LV2_URID_Map* map = findMap(features);
  if (!map || !(rate > 0) || !std::isfinite(rate)) return nullptr;
  auto id = [map](const char* uri) { return map->map(map->handle, uri); };
  Lv2Urids ids;
  ids.atomBlank = id(LV2_ATOM__Blank);
  ids.atomObject = id(LV2_ATOM__Object);
  ids.atomSequence = id(LV2_ATOM__Sequence);
  ids.atomChunk = id(LV2_ATOM__Chunk);
  ids.atomInt = id(LV2_ATOM__Int);
  ids.atomLong = id(LV2_ATOM__Long);
  ids.atomFloat = id(LV2_ATOM__Float);
  ids.atomDouble = id(LV2_ATOM__Double);
  ids.midiEvent = id(LV2_MIDI__MidiEvent);
  ids.timePosition = id(LV2_TIME__Position);
  ids.timeBar = id(LV2_TIME__bar);
  ids.timeBarBeat = id(LV2_TIME__barBeat);
  ids.timeBeat = id(LV2_TIME__beat);
  ids.timeBeatsPerBar = id(LV2_TIME__beatsPerBar);
  ids.timeBeatUnit = id(LV2_TIME__beatUnit);
  ids.timeBeatsPerMinute = id(LV2_TIME__beatsPerMinute);
  ids.timeSpeed = id(LV2_TIME__speed);
  ids.stateBank = id(kTm1StateBankUri);
  ids.stateProgram = id(kTm1StateProgramUri);

  Lv2Effect* instance = new (std::nothrow) Lv2Effect(rate, ids);
  if (instance && (!instance->synth || !instance->eventList)) {
    delete instance;
    return nullptr;
  }
  return instance;
}

Lv2Effect::Lv2Effect(double sampleRate, const Lv2Urids& urids)
    : rate(sampleRate), ids(urids), clock(sampleRate) {
  noValue = std::numeric_limits<float>::quiet_NaN();
  for (const float*& port : controls) port = &noValue;
  // Bits no port's value has before the first block (a NaN, which is not taken anyway).
  for (uint32_t& bits : lastControlBits) bits = 0x7fc0dead;
  std::memset(midiEvents, 0, sizeof midiEvents);
  for (VstMidiEvent& event : midiEvents) {
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
  }
  const size_t listSize = sizeof(VstEvents) + (kMaxEvents - 2) * sizeof(VstEvent*);
  eventListMemory.reset(new (std::nothrow) unsigned char[listSize]);
  if (eventListMemory) {
    std::memset(eventListMemory.get(), 0, listSize);
    eventList = reinterpret_cast<VstEvents*>(eventListMemory.get());
  }

  const uint32_t timeKeys[SongClock::Position::kFieldCount] = {
      ids.timeBar, ids.timeBarBeat, ids.timeBeat, ids.timeBeatsPerBar,
      ids.timeBeatUnit, ids.timeBeatsPerMinute, ids.timeSpeed};
  uint32_t lowest = timeKeys[0], highest = timeKeys[0];
  for (uint32_t key : timeKeys) {
    if (key < lowest) lowest = key;
    if (key > highest) highest = key;
  }
  std::memset(timeKeyField, 0, sizeof timeKeyField);
  timeKeysInTable = highest - lowest < kTimeKeySpan;
  timeKeyBase = lowest;
  if (timeKeysInTable) {
    for (int field = 0; field < SongClock::Position::kFieldCount; ++field)
      timeKeyField[timeKeys[field] - lowest] = static_cast<uint8_t>(field + 1);
  }

  synth.reset(createLv2Effect(&Lv2Effect::hostCallback));
  if (!synth) return;
  synth->getAeffect()->user = this;
  synth->setSampleRate(static_cast<float>(rate));
  clock.fillTimeInfo(timeInfo);
}

Lv2Effect::~Lv2Effect() = default;

// What the effect asks of its host: the version, the time information of the call in progress,
// the stream's rate, and the editor's new size. Everything else is answered as a host without
// that feature answers (0).
VstIntPtr Lv2Effect::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                  VstIntPtr value, void* ptr, float opt) {
  Lv2Effect* self = effect ? static_cast<Lv2Effect*>(effect->user) : nullptr;
  switch (opcode) {
    case audioMasterVersion: return kHostVersion;
    case audioMasterGetTime: return self ? reinterpret_cast<VstIntPtr>(&self->timeInfo) : 0;
    case audioMasterGetSampleRate: return self ? static_cast<VstIntPtr>(self->rate) : 0;
    case audioMasterSizeWindow:
      if (Lv2EditorHost* host = self ? self->editorHost.load() : nullptr) {
        host->sizeWindow(index, static_cast<int>(value));
        return 1;
      }
      return 0;
    default: return 0;
  }
}

void Lv2Effect::connectPort(uint32_t port, void* data) {
  switch (port) {
    case lv2ports::kInLeft: audioIn[0] = static_cast<const float*>(data); break;
    case lv2ports::kInRight: audioIn[1] = static_cast<const float*>(data); break;
    case lv2ports::kOutLeft: audioOut[0] = static_cast<float*>(data); break;
    case lv2ports::kOutRight: audioOut[1] = static_cast<float*>(data); break;
    case lv2ports::kMidiIn: midiIn = static_cast<const LV2_Atom_Sequence*>(data); break;
    case lv2ports::kTime: timeIn = static_cast<const LV2_Atom_Sequence*>(data); break;
    default:
      if (port >= lv2ports::kFirstControl && port < lv2ports::kPortCount)
        controls[port - lv2ports::kFirstControl] = data ? static_cast<const float*>(data) : &noValue;
      break;
  }
}

// As a VST 2 host resumes the effect: back to the song's start with the current program's
// pattern. The clock keeps the transport it was last told.
void Lv2Effect::activate() { synth->resume(); }

// A port whose value changed since the last block sets its parameter, unless the effect already
// holds that value (the UI wrote back a change the effect made itself: editor, MIDI, program).
inline void Lv2Effect::followControls() {
  uint32_t changed = 0;
#pragma GCC unroll 8
  for (int i = 0; i < kNumParams; ++i) {
    uint32_t bits;
    std::memcpy(&bits, controls[i], sizeof bits);
    changed |= bits ^ lastControlBits[i];
  }
  if (changed) takeControls();
}

void Lv2Effect::takeControls() {
  for (int i = 0; i < kNumParams; ++i) {
    uint32_t bits;
    std::memcpy(&bits, controls[i], sizeof bits);
    if (bits == lastControlBits[i]) continue;
    lastControlBits[i] = bits;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isnan(value)) continue;  // no value: the effect keeps its own
    if (lv2ports::portValue(i, synth->getParameter(i)) == value) continue;
    synth->setParameter(i, lv2ports::effectValue(i, value));
  }
}

// Which position field a property key names, or -1: one look into the table of the seven keys
// where they lie close together (as a host maps them, one after the other), else one
// comparison per key.
inline int Lv2Effect::timeField(uint32_t key) const {
  if (timeKeysInTable) {
    const uint32_t index = key - timeKeyBase;
    return index < kTimeKeySpan ? static_cast<int>(timeKeyField[index]) - 1 : -1;
  }
  using F = SongClock::Position;
  if (key == ids.timeBar) return F::kBar;
  if (key == ids.timeBarBeat) return F::kBarBeat;
  if (key == ids.timeBeat) return F::kBeat;
  if (key == ids.timeBeatsPerBar) return F::kBeatsPerBar;
  if (key == ids.timeBeatUnit) return F::kBeatUnit;
  if (key == ids.timeBeatsPerMinute) return F::kTempo;
  if (key == ids.timeSpeed) return F::kSpeed;
  return -1;
}

__attribute__((noinline)) void Lv2Effect::readPosition(const void* body) {
  const auto* object = static_cast<const LV2_Atom_Object*>(body);
  if (object->atom.size < sizeof(LV2_Atom_Object_Body) || object->body.otype != ids.timePosition)
    return;
  SongClock::Position p;
  // One pass over the properties; a key given twice counts as its last.
  LV2_ATOM_OBJECT_FOREACH(object, property) {
    const int field = timeField(property->key);
    if (field < 0) continue;
    const unsigned bit = 1u << field;
    if (numberOf(&property->value, ids, p.value[field]))
      p.has |= bit;
    else
      p.has &= ~bit;
  }
  if (clock.apply(p)) clock.fillTimeInfo(timeInfo);
}

// The frames [from, to) with the MIDI events that lie in them (at most kMaxEvents; what is
// beyond is dropped, as the effect's own queue drops it). nextMidi walks the sequence.
void Lv2Effect::processSegment(uint32_t from, uint32_t to, const LV2_Atom_Sequence* midi,
                               const void*& nextMidi) {
  int count = 0;
  if (midi) {
    const auto* end = reinterpret_cast<const unsigned char*>(&midi->body) + midi->atom.size;
    auto* event = static_cast<const LV2_Atom_Event*>(nextMidi);
    while (reinterpret_cast<const unsigned char*>(event) < end) {
      const int64_t frame = event->time.frames;
      if (frame >= static_cast<int64_t>(to)) break;
      if (event->body.type == ids.midiEvent && event->body.size >= 1 && event->body.size <= 3 &&
          count < kMaxEvents) {
        VstMidiEvent& out = midiEvents[count];
        const auto* bytes = reinterpret_cast<const unsigned char*>(event + 1);
        out.deltaFrames = frame > static_cast<int64_t>(from) ? static_cast<VstInt32>(frame - from) : 0;
        for (uint32_t b = 0; b < 3; ++b)
          out.midiData[b] = b < event->body.size ? static_cast<char>(bytes[b]) : 0;
        eventList->events[count] = reinterpret_cast<VstEvent*>(&out);
        ++count;
      }
      event = lv2_atom_sequence_next(event);
    }
    nextMidi = event;
  }
  // Every event handed over lies inside the segment, so the effect's queue is used up by its
  // end; a segment without events needs no new (empty) list.
  if (count > 0) {
    eventList->numEvents = count;
    synth->processEvents(eventList);
  }

  processFrames(from, to - from);
}

// The effect's processing call on frames from `from`, with the clock's time there (the rest of
// the time information follows each position event).
inline void Lv2Effect::processFrames(uint32_t from, uint32_t frames) {
  timeInfo.ppqPos = clock.ppq();
  float* inputs[2] = {const_cast<float*>(audioIn[0] + from), const_cast<float*>(audioIn[1] + from)};
  float* outputs[2] = {audioOut[0] + from, audioOut[1] + from};
  synth->processWithTime(inputs, outputs, static_cast<VstInt32>(frames), &timeInfo);
  clock.advance(frames);
}

void Lv2Effect::run(uint32_t frames) {
  if (!audioIn[0] || !audioIn[1] || !audioOut[0] || !audioOut[1]) return;
  followControls();

  // The common block: no event on either atom input (an empty sequence, or none connected).
  constexpr uint32_t kEmpty = sizeof(LV2_Atom_Sequence_Body);
  if (!midiIn || midiIn->atom.size <= kEmpty) {
    if (!timeIn || timeIn->atom.size <= kEmpty) {
      processFrames(0, frames);
      return;
    }
    // The block a playing host sends: one position at its start and no MIDI. The position is
    // read and the block goes to the effect in one call.
    const uint32_t bytes = timeIn->atom.size - kEmpty;
    const LV2_Atom_Event* event = lv2_atom_sequence_begin(&timeIn->body);
    if (timeIn->atom.type == ids.atomSequence && bytes >= sizeof(LV2_Atom_Event) &&
        event->time.frames <= 0 && event->body.size <= bytes - sizeof(LV2_Atom_Event) &&
        bytes - sizeof(LV2_Atom_Event) - event->body.size < 8) {
      if (event->body.type == ids.atomObject || event->body.type == ids.atomBlank)
        readPosition(&event->body);
      processFrames(0, frames);
      return;
    }
  }
  runWithEvents(frames);
}

// A block with events: segments split at the position events, each with its MIDI events. Kept
// out of run(), whose common block then needs no registers saved for this.
void Lv2Effect::runWithEvents(uint32_t frames) {
  const bool timeSequence = timeIn && timeIn->atom.type == ids.atomSequence;

  const LV2_Atom_Sequence* midi =
      midiIn && midiIn->atom.type == ids.atomSequence ? midiIn : nullptr;
  const void* nextMidi = midi ? lv2_atom_sequence_begin(&midi->body) : nullptr;
  uint32_t done = 0;
  if (timeSequence) {
    const auto* end = reinterpret_cast<const unsigned char*>(&timeIn->body) + timeIn->atom.size;
    LV2_ATOM_SEQUENCE_FOREACH(timeIn, event) {
      // An event whose body runs past the sequence ends it.
      const ptrdiff_t room = end - reinterpret_cast<const unsigned char*>(event + 1);
      if (room < 0 || event->body.size > static_cast<size_t>(room)) break;
      if (event->body.type != ids.atomObject && event->body.type != ids.atomBlank) continue;
      int64_t at = event->time.frames;
      if (at < static_cast<int64_t>(done)) at = done;
      if (at > static_cast<int64_t>(frames)) at = frames;
      if (at > static_cast<int64_t>(done)) {
        processSegment(done, static_cast<uint32_t>(at), midi, nextMidi);
        done = static_cast<uint32_t>(at);
      }
      readPosition(&event->body);
    }
  }
  if (done < frames) processSegment(done, frames, midi, nextMidi);
}
