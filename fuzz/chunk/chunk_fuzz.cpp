// The effect's state chunk from outside: arbitrary bytes given to setChunk as a bank or a single
// program, then half a second of audio processed at 120 BPM. Every output sample must be finite
// and bounded (see fuzz/common/effect_rig.h), the meters finite, the parameters back in 0..1,
// the names terminated within the host's limit, and the stored state a fixed point of getChunk
// and setChunk. One effect serves every input, reset to a new one's state before each.
//
// Input layout:
//   byte 0  bit 0: a single program (else the whole bank)
//           bit 1: the body repeated to fill the chunk (else the body over the current state)
//           bits 2-5: the program that is current when the chunk arrives
//           bit 6: the host is stopped (else playing)
//           bit 7: the host loops half a quarter note from the start position
//   byte 1  a MIDI note-on sent before the third block (36 to 51 select patterns)
//   byte 2  bit 0: outputs are the input buffers; bits 1-7: start position in half quarters
//   byte 3  the note's frame offset, in steps of 16; low four bits 0: the whole bank is checked
//           as a fixed point (else the current program)
//   then    the body of the chunk
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/common/effect_rig.h"
#include "fuzz/common/fuzz_check.h"
#include "host/platform/message_box.h"

namespace {

// Half a second in blocks of awkward sizes, one of a single frame.
constexpr int kBlocks[] = {512, 1, 4096, 127, 8192, 9122};

std::vector<unsigned char> gDefaults;  // the bank of a new effect
VstXSynth* gEffect = nullptr;          // one effect for every input, reset before each

void quiet(const char*, const char*) {}

// The stored state survives a round through the host unchanged: the current program, and for
// one input in sixteen (by its fourth byte) the whole bank.
void checkFixedPoint(VstXSynth& effect, bool wholeBank) {
  static std::vector<unsigned char> first(kBankSize);  // reused: bank-sized blocks are slow
  const VstInt32 size = wholeBank ? kBankSize : kProgramRecordSize;
  void* data = nullptr;
  FUZZ_CHECK(effect.getChunk(&data, !wholeBank) == size);
  std::memcpy(first.data(), data, static_cast<size_t>(size));
  FUZZ_CHECK(effect.setChunk(data, size, !wholeBank) == 1);
  FUZZ_CHECK(effect.getChunk(&data, !wholeBank) == size);
  FUZZ_CHECK(std::memcmp(first.data(), data, static_cast<size_t>(size)) == 0);
}

// chunk[0..size) = body repeated: one copy of the body, then doubling copies of what is there.
void tile(unsigned char* chunk, size_t size, const uint8_t* body, size_t bodySize) {
  size_t filled = bodySize < size ? bodySize : size;
  std::memcpy(chunk, body, filled);
  while (filled < size) {
    const size_t step = filled < size - filled ? filled : size - filled;
    std::memcpy(chunk + filled, chunk, step);
    filled += step;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No default bank from this machine, and no messages on the terminal.
  setenv("XDG_DATA_DIRS", "/nonexistent/tm1-fuzz", 1);
  setMessageSink(&quiet);
  gDefaults = fuzzrig::defaultBank();
  gEffect = new VstXSynth(&fuzzrig::host);
  FUZZ_CHECK(fuzzrig::bankOf(*gEffect) == gDefaults);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [head, body, bodySize] = fuzzrig::splitInput(data, size);

  const bool isPreset = head[0] & 1;
  const bool tiled = head[0] & 2;
  const int program = (head[0] >> 2) & 15;
  const bool playing = !(head[0] & 64);
  const bool loop = head[0] & 128;
  const bool inPlace = head[2] & 1;
  fuzzrig::setTime((head[2] >> 1) * 0.5, playing, loop ? 0.5 : 0);

  VstXSynth& effect = *gEffect;
  // One effect serves every input: brought back to what construction leaves.
  effect.restoreConstructedState();
  effect.setSampleRate(static_cast<float>(fuzzrig::kSampleRate));
  effect.resume();
  effect.setProgram(program);

  // The chunk: the effect's own state (every program in its default state), with the body
  // written over it or repeated through it.
  const VstInt32 chunkSize = isPreset ? kProgramRecordSize : kBankSize;
  static std::vector<unsigned char> chunk(kBankSize);  // reused: bank-sized blocks are slow
  if (tiled && bodySize > 0) {
    tile(chunk.data(), static_cast<size_t>(chunkSize), body, bodySize);
  } else {
    std::memcpy(chunk.data(), gDefaults.data(), static_cast<size_t>(chunkSize));
    const size_t chunkBytes = static_cast<size_t>(chunkSize);
    std::memcpy(chunk.data(), body, bodySize < chunkBytes ? bodySize : chunkBytes);
  }

  // A size off by one is refused; the exact size is taken.
  FUZZ_CHECK(effect.setChunk(chunk.data(), chunkSize - 1, isPreset) == 0);
  FUZZ_CHECK(effect.setChunk(chunk.data(), chunkSize, isPreset) == 1);
  FUZZ_CHECK(effect.getProgram() == program);
  fuzzrig::checkParameters(effect);
  fuzzrig::checkNames(effect);

  int block = 0;
  for (int frames : kBlocks) {
    if (block++ == 2) {
      VstMidiEvent note = {};
      note.type = kVstMidiType;
      note.byteSize = sizeof note;
      note.deltaFrames = (head[3] * 16) % frames;
      note.midiData[0] = static_cast<char>(0x90);
      note.midiData[1] = static_cast<char>(head[1] & 0x7f);
      note.midiData[2] = 100;
      VstEvents events = {};
      events.numEvents = 1;
      events.events[0] = reinterpret_cast<VstEvent*>(&note);
      effect.processEvents(&events);
    }
    fuzzrig::processBlock(effect, frames, inPlace);
  }

  checkFixedPoint(effect, (head[3] & 15) == 0);
  return 0;
}
