// The published file layout of VST banks (fxBank) and programs (fxProgram). Every 32-bit field is
// big-endian in the file; the offsets are those of the file, not of a C structure.
#pragma once

#include "host/vst/aeffect.h"

namespace fxbank {

constexpr VstInt32 kChunkMagic = vstFourCC('C', 'c', 'n', 'K');
constexpr VstInt32 kBankMagic = vstFourCC('F', 'x', 'B', 'k');         // programs of parameters
constexpr VstInt32 kChunkBankMagic = vstFourCC('F', 'B', 'C', 'h');    // the effect's opaque chunk
constexpr VstInt32 kProgramMagic = vstFourCC('F', 'x', 'C', 'k');      // one program of parameters
constexpr VstInt32 kChunkProgramMagic = vstFourCC('F', 'P', 'C', 'h'); // one program as a chunk

// Bank header, offsets in bytes.
constexpr int kMagicOffset = 0;
constexpr int kByteSizeOffset = 4;  // size of the file after this field
constexpr int kKindOffset = 8;
constexpr int kVersionOffset = 12;
constexpr int kEffectIdOffset = 16;
constexpr int kEffectVersionOffset = 20;
constexpr int kNumProgramsOffset = 24;
constexpr int kReservedOffset = 28;    // 128 bytes, zero
constexpr int kBankHeaderSize = 156;   // where the programs of an 'FxBk' bank begin
constexpr int kChunkSizeOffset = 156;  // 'FBCh': size of the chunk that follows
constexpr int kChunkOffset = 160;

// A program inside an 'FxBk' bank.
constexpr int kProgramNumParamsOffset = 24;
constexpr int kProgramNameOffset = 28;  // 28 bytes
constexpr int kProgramNameSize = 28;
constexpr int kProgramParamsOffset = 56;

inline uint32_t readBigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void writeBigEndian32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

}  // namespace fxbank
