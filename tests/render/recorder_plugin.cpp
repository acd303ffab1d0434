// A small VST 2 plug-in for the tests of tm1-render: it records what the host hands it (sample
// rate, block size, resume, programs, parameters, chunks, time information, events, buffers)
// as lines in the file named by TM1_RECORDER_LOG, and multiplies its input by its Gain.
//
// With Mode on it also gates its output on the song's eighth notes (open on the first eighth of
// each quarter, closed on the second), worked out per frame from the host's time information, so
// that a test can see where the host's positions put each frame.
//
// TM1_RECORDER_NULL=1 makes the entry return no effect; TM1_RECORDER_NO_CHUNKS=1 turns program
// chunks off, so that banks go program by program.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/vst/aeffect.h"

namespace {

// Host calls are turned into lines of a log file while just enough of an effect runs to answer
// them: three programs of two parameters, a chunk format and a gain with an optional gate.
// VSTPluginMain allocates a Recorder, fills in the AEffect inside it and stores the Recorder in
// the effect's object field, from where self fetches it in each callback. dispatcher, setParameter
// and processReplacing record what they receive and work on the selected program. The state lives
// until effClose, which closes the log and frees everything.
constexpr int kPrograms = 3;
constexpr int kParams = 2;
constexpr VstInt32 kChunkTag = vstFourCC('R', 'C', 'h', '1');

struct ProgramState {
  float values[kParams];
  char name[kVstMaxProgNameLen];
};

// Copied as raw memory in both directions, so it has to stay free of pointers and of members with
// constructors. Its size is part of the format: changing kPrograms or kParams makes chunks saved
// before unusable.
struct ChunkImage {
  VstInt32 tag;
  VstInt32 program;
  ProgramState programs[kPrograms];
};

struct Recorder {
  AEffect effect;
  audioMasterCallback master;
  std::FILE* log = nullptr;
  ProgramState programs[kPrograms];
  int program = 0;
  // A member rather than a local because effGetChunk hands the host a pointer into it; the next
  // effGetChunk overwrites it and effClose frees it.
  ChunkImage chunk;
};

Recorder* self(AEffect* effect) { return static_cast<Recorder*>(effect->object); }

// Lets the compiler check the arguments against the format, which is parameter 2 with its values
// from parameter 3 on.
void record(Recorder* r, const char* format, ...) __attribute__((format(printf, 2, 3)));
void record(Recorder* r, const char* format, ...) {
  if (!r->log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(r->log, format, args);
  va_end(args);
  // Formats carry no newline of their own. Nothing is flushed here, so the log is sure to be
  // complete only after effClose.
  std::fputc('\n', r->log);
}

void copyText(void* ptr, const char* text, size_t limit) {
  std::snprintf(static_cast<char*>(ptr), limit, "%s", text);
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) {
  Recorder* r = self(effect);
  // Taken before the switch, so a program chosen by effSetProgram counts from the next call on.
  ProgramState& current = r->programs[r->program];
  switch (opcode) {
    case effOpen:
      record(r, "open");
      return 0;
    case effClose:
      record(r, "close");
      if (r->log) std::fclose(r->log);
      // Frees the AEffect too, as it is part of the Recorder; the host must not touch the effect
      // after this call.
      delete r;
      return 0;
    case effSetProgram:
      // A number out of range leaves the selection alone but is still logged as the host sent it.
      if (value >= 0 && value < kPrograms) r->program = static_cast<int>(value);
      record(r, "program %ld", static_cast<long>(value));
      return 0;
    case effGetProgram:
      return r->program;
    case effSetProgramName:
      std::snprintf(current.name, sizeof current.name, "%s", static_cast<const char*>(ptr));
      return 0;
    case effGetProgramName:
      copyText(ptr, current.name, kVstMaxProgNameLen);
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= kPrograms) return 0;
      copyText(ptr, r->programs[index].name, kVstMaxProgNameLen);
      return 1;
    case effGetParamName:
      copyText(ptr, index == 0 ? "Gain" : index == 1 ? "Mode" : "", kVstMaxParamStrLen);
      return 0;
    case effGetParamLabel:
      copyText(ptr, index == 0 ? "x" : "", kVstMaxParamStrLen);
      return 0;
    case effGetParamDisplay: {
      char text[32] = "";
      if (index == 0) std::snprintf(text, sizeof text, "%.3f", current.values[0]);
      // Same threshold as the gate in processReplacing, so the text shown agrees with what is
      // heard.
      if (index == 1) std::snprintf(text, sizeof text, "%s", current.values[1] >= 0.5f ? "Gate" : "Plain");
      copyText(ptr, text, kVstMaxParamStrLen);
      return 0;
    }
    case effSetSampleRate:
      record(r, "rate %g", opt);
      return 0;
    case effSetBlockSize:
      record(r, "block %ld", static_cast<long>(value));
      return 0;
    case effMainsChanged:
      record(r, "mains %ld", static_cast<long>(value));
      return 0;
    case effStartProcess:
      record(r, "start");
      return 0;
    case effStopProcess:
      record(r, "stop");
      return 0;
    case effGetChunk:
      // Built anew at each request and always the whole bank, whatever index asks for.
      r->chunk.tag = kChunkTag;
      r->chunk.program = r->program;
      std::memcpy(r->chunk.programs, r->programs, sizeof r->programs);
      *static_cast<void**>(ptr) = &r->chunk;
      return sizeof r->chunk;
    case effSetChunk: {
      // Logged ahead of the checks, so that refused chunks appear too.
      record(r, "setchunk %ld %d", static_cast<long>(value), index);
      ChunkImage image;
      if (value != static_cast<VstIntPtr>(sizeof image)) return 0;
      // Checked in a local copy first: a refused chunk leaves programs and selection as they were.
      std::memcpy(&image, ptr, sizeof image);
      if (image.tag != kChunkTag || image.program < 0 || image.program >= kPrograms) return 0;
      std::memcpy(r->programs, image.programs, sizeof r->programs);
      // Names from a chunk may lack a terminator, and copyText would then read past the field.
      for (ProgramState& program : r->programs) program.name[sizeof program.name - 1] = 0;
      r->program = image.program;
      return 1;
    }
    case effProcessEvents: {
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event->type != kVstMidiType) continue;
        const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // Without the masks a status byte of 0x90 would print as ffffff90 where char is signed. A
        // note-on at frame 10 gives "event 10 90 60 100".
        record(r, "event %d %02x %d %d", midi->deltaFrames, midi->midiData[0] & 0xff,
               midi->midiData[1] & 0xff, midi->midiData[2] & 0xff);
      }
      return 1;
    }
    case effGetEffectName:
      copyText(ptr, "Recorder", kVstMaxEffectNameLen);
      return 1;
    case effGetVendorString:
      copyText(ptr, "Tidemill tests", kVstMaxVendorStrLen);
      return 1;
    case effGetProductString:
      copyText(ptr, "Recorder test plug-in", kVstMaxProductStrLen);
      return 1;
    case effGetVendorVersion:
      return 1234;
    case effGetVstVersion:
      return 2400;
    case effCanDo:
      return ptr && std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
    default:
      return 0;
  }
}

void setParameter(AEffect* effect, VstInt32 index, float value) {
  Recorder* r = self(effect);
  // Nine significant digits are enough to recover a float exactly from the log. Indexes out of
  // range are logged as well, then ignored.
  record(r, "param %d %.9g", index, value);
  if (index >= 0 && index < kParams) r->programs[r->program].values[index] = value;
}

float getParameter(AEffect* effect, VstInt32 index) {
  Recorder* r = self(effect);
  return index >= 0 && index < kParams ? r->programs[r->program].values[index] : 0.0f;
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  Recorder* r = self(effect);
  const VstTimeInfo* time = reinterpret_cast<const VstTimeInfo*>(
      r->master(effect, audioMasterGetTime, 0, 0x1601, nullptr, 0));
  // True only if both channels share their buffers; the loop below allows that because it reads
  // each sample before writing it.
  const bool inPlace = inputs[0] == outputs[0] && inputs[1] == outputs[1];
  if (time) {
    record(r, "process %d %d %.12f %.9f %d %.12f %.12f %.3f %.6f", frames, inPlace ? 1 : 0,
           time->ppqPos, time->tempo, time->flags, time->cycleStartPos, time->cycleEndPos,
           time->samplePos, time->barStartPos);
  } else {
    record(r, "process %d %d none", frames, inPlace ? 1 : 0);
  }
  const ProgramState& current = r->programs[r->program];
  // Without time information there is no position to gate on, so the effect falls back to plain
  // gain.
  const bool gate = current.values[1] >= 0.5f && time;
  // Quarter notes per frame: at tempo 120 and 48000 Hz this is 120 / 2880000, or one quarter in
  // 24000 frames.
  const double quarterPerFrame = time ? time->tempo / (60.0 * time->sampleRate) : 0;
  for (VstInt32 i = 0; i < frames; ++i) {
    float gain = current.values[0];
    if (gate) {
      const double ppq = time->ppqPos + i * quarterPerFrame;
      // Doubling counts eighths: position 1.25 gives 2, even and open, while 1.5 gives 3, odd and
      // closed. The 1e-9 keeps a position rounded to just under a boundary on its proper side.
      // floor and the test against zero also serve positions before the start: -0.25 gives -1,
      // closed.
      if (static_cast<long long>(std::floor(ppq * 2.0 + 1e-9)) % 2 != 0) gain = 0;
    }
    for (int c = 0; c < 2; ++c) outputs[c][i] = inputs[c][i] * gain;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master) {
  // No effect exists yet, so the version is asked for with a null one; a host that answers 0 is
  // turned away.
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  const char* null = std::getenv("TM1_RECORDER_NULL");
  // Decided before anything is allocated or the log is opened, so this refusal leaves no trace.
  if (null && *null == '1') return nullptr;
  Recorder* r = new Recorder();
  std::memset(&r->effect, 0, sizeof r->effect);
  r->master = master;
  const char* path = std::getenv("TM1_RECORDER_LOG");
  // Each new instance empties the log. If it cannot be opened, log stays null and record does
  // nothing.
  if (path && *path) r->log = std::fopen(path, "w");
  const char* names[kPrograms] = {"Alpha", "Beta", "Gamma"};
  for (int i = 0; i < kPrograms; ++i) {
    r->programs[i].values[0] = 0.5f;
    r->programs[i].values[1] = 0.0f;
    std::snprintf(r->programs[i].name, sizeof r->programs[i].name, "%s", names[i]);
  }
  AEffect& e = r->effect;
  e.magic = kEffectMagic;
  e.dispatcher = dispatcher;
  e.setParameter = setParameter;
  e.getParameter = getParameter;
  e.processReplacing = processReplacing;
  e.numPrograms = kPrograms;
  e.numParams = kParams;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.flags = effFlagsCanReplacing;
  const char* noChunks = std::getenv("TM1_RECORDER_NO_CHUNKS");
  // Only the flag changes; the dispatcher would still answer effGetChunk, so it is up to the host
  // to heed it.
  if (!(noChunks && *noChunks == '1')) e.flags |= effFlagsProgramChunks;
  e.object = r;
  e.uniqueID = vstFourCC('R', 'c', 'd', 'r');
  e.version = 7;
  record(r, "created");
  return &e;
}
