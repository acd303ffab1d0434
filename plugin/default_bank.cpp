// The default bank: a VST bank file ('FxBk' programs of parameter values, or an 'FBCh' bank of
// this effect's chunk) read once at construction from the shared application-data folder.
//
// Every field of the file is checked against the file's real length before it is read. A file
// too short for its header, its chunk or its programs is refused as a whole, with the same
// message as a file of the wrong kind, before any program is touched.
#include <cstring>
#include <vector>

#include "base/paths.h"
#include "host/platform/message_box.h"
#include "host/platform/whole_file.h"
#include "host/vst/fxbank.h"
#include "plugin/vstxsynth.h"

namespace {

constexpr char kCaption[] = "Preset loader";
constexpr char kNotABank[] = "Default bank error: not an fxp file";
constexpr char kWrongId[] = "Default bank error: wrong unique ID";

// No bank this effect can use comes near this size (a chunk bank is 1772192 bytes). Anything
// larger is refused without being read.
constexpr size_t kMaxBankFileSize = 64u << 20;

int32_t fieldAt(const unsigned char* data, size_t offset) {
  return static_cast<int32_t>(fxbank::readBigEndian32(data + offset));
}

float floatAt(const unsigned char* data, size_t offset) {
  uint32_t bits = fxbank::readBigEndian32(data + offset);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The number of values of the 'FxBk' program at offset (a negative count is none).
size_t parameterCount(const unsigned char* data, size_t offset) {
  int32_t count = fieldAt(data, offset + fxbank::kProgramNumParamsOffset);
  return count > 0 ? static_cast<size_t>(count) : 0;
}

// True when every program that the 'FxBk' header announces lies inside the file.
bool programsFit(const unsigned char* data, size_t size, int32_t numPrograms) {
  size_t offset = fxbank::kBankHeaderSize;
  for (int32_t i = 0; i < numPrograms; ++i) {
    if (size - offset < static_cast<size_t>(fxbank::kProgramParamsOffset)) return false;
    size_t count = parameterCount(data, offset);
    size_t values = size - offset - fxbank::kProgramParamsOffset;
    if (count > values / 4) return false;
    offset += fxbank::kProgramParamsOffset + 4 * count;
  }
  return true;
}

}  // namespace

void VstXSynth::loadDefaultBank() {
  // The usual default bank is this effect's own chunk of the whole bank: its records are read
  // straight into the live bank, which nothing else reads while the effect is being built, and
  // made safe there. Any other file (programs of values, another size, not a bank) puts the
  // programs back to their default state and is read as a whole below.
  const char* path = defaultBankPath();
  unsigned char head[fxbank::kChunkOffset];
  size_t got = 0;
  const WholeFileStatus direct = readFileSplit(
      path, head, sizeof head, reinterpret_cast<unsigned char*>(programs), kBankSize, &got);
  if (direct == WholeFileStatus::kCannotOpen) return;  // nothing read: the defaults stay
  if (direct == WholeFileStatus::kRead && got == sizeof head + static_cast<size_t>(kBankSize) &&
      fieldAt(head, fxbank::kMagicOffset) == fxbank::kChunkMagic &&
      fieldAt(head, fxbank::kKindOffset) == fxbank::kChunkBankMagic &&
      fieldAt(head, fxbank::kEffectIdOffset) == cEffect.uniqueID &&
      fxbank::readBigEndian32(head + fxbank::kChunkSizeOffset) == static_cast<uint32_t>(kBankSize)) {
    sanitizeProgramsInPlace();
    setProgram(currentProgram.load(std::memory_order_relaxed));
    return;
  }
  for (int p = 0; p < kNumPrograms; ++p) setDefaultProgram(programs[p]);

  std::vector<unsigned char> file;
  const WholeFileStatus status = readWholeFile(path, kMaxBankFileSize, file);
  // No file: the programs keep their default state. Anything else that is not a readable bank
  // (a folder or FIFO in its place, a file too large) is refused below as not a bank.
  if (status == WholeFileStatus::kCannotOpen) return;
  const unsigned char* data = file.data();
  const size_t size = status == WholeFileStatus::kRead ? file.size() : 0;

  if (size < static_cast<size_t>(fxbank::kBankHeaderSize)) {
    showMessage(kCaption, kNotABank);
    return;
  }
  const int32_t kind = fieldAt(data, fxbank::kKindOffset);
  if (fieldAt(data, fxbank::kMagicOffset) != fxbank::kChunkMagic ||
      (kind != fxbank::kBankMagic && kind != fxbank::kChunkBankMagic)) {
    showMessage(kCaption, kNotABank);
    return;
  }
  if (fieldAt(data, fxbank::kEffectIdOffset) != cEffect.uniqueID) {
    showMessage(kCaption, kWrongId);
    return;
  }

  if (kind == fxbank::kChunkBankMagic) {
    // The effect's own chunk; setChunk takes it only as a whole bank.
    if (size < static_cast<size_t>(fxbank::kChunkOffset)) {
      showMessage(kCaption, kNotABank);
      return;
    }
    uint32_t chunkSize = fxbank::readBigEndian32(data + fxbank::kChunkSizeOffset);
    if (chunkSize > size - fxbank::kChunkOffset) {
      showMessage(kCaption, kNotABank);
      return;
    }
    setChunk(const_cast<unsigned char*>(data) + fxbank::kChunkOffset,
             static_cast<VstInt32>(chunkSize), false);
    return;
  }

  // Programs of parameter values, applied one after another. Programs beyond the sixteenth land
  // in the last one, since setProgram refuses their index; the patterns stay as they are.
  const int32_t numPrograms = fieldAt(data, fxbank::kNumProgramsOffset);
  if (!programsFit(data, size, numPrograms)) {
    showMessage(kCaption, kNotABank);
    return;
  }
  const VstInt32 remembered = getProgram();
  size_t offset = fxbank::kBankHeaderSize;
  for (int32_t i = 0; i < numPrograms; ++i) {
    setProgram(i);
    size_t count = parameterCount(data, offset);
    for (size_t j = 0; j < count; ++j) {
      float value = floatAt(data, offset + fxbank::kProgramParamsOffset + 4 * j);
      if (j < static_cast<size_t>(kNumParams)) setParameter(static_cast<VstInt32>(j), value);
    }
    offset += fxbank::kProgramParamsOffset + 4 * count;
  }
  setProgram(remembered);
}
