// The default bank: a VST bank file ('FxBk' programs of parameter values, or an 'FBCh' bank of
// this effect's chunk) read once at construction from the shared application-data folder.
//
// Every field of the file is checked against the file's real length before it is read. A file
// too short for its header, its chunk or its programs is refused as a whole, with the same
// message as a file of the wrong kind, before any program is touched.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/paths.h"
#include "host/platform/message_box.h"
#include "host/vst/fxbank.h"
#include "plugin/vstxsynth.h"

namespace {

constexpr char kCaption[] = "Preset loader";
constexpr char kNotABank[] = "Default bank error: not an fxp file";
constexpr char kWrongId[] = "Default bank error: wrong unique ID";

// No bank this effect can use comes near this size (a chunk bank is 1772192 bytes). Anything
// larger, including a folder opened by mistake (whose length reads as the largest file
// offset), is refused without being read.
constexpr long kMaxBankFileSize = 64L << 20;

// The whole file in memory; opened is false when there is no file that can be opened.
struct FileData {
  bool opened = false;
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
};

FileData readWholeFile(const char* path) {
  FileData file;
  FILE* stream = std::fopen(path, "rb");
  if (!stream) return file;
  file.opened = true;
  long length = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0) length = std::ftell(stream);
  if (length > 0 && length <= kMaxBankFileSize && std::fseek(stream, 0, SEEK_SET) == 0) {
    file.bytes.reset(new (std::nothrow) unsigned char[static_cast<size_t>(length)]);
    if (file.bytes) file.size = std::fread(file.bytes.get(), 1, static_cast<size_t>(length), stream);
  }
  std::fclose(stream);
  return file;
}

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
  FileData file = readWholeFile(defaultBankPath());
  if (!file.opened) return;  // no file: the programs keep their default state
  const unsigned char* data = file.bytes.get();
  const size_t size = file.bytes ? file.size : 0;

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
