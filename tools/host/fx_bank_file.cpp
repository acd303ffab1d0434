/*
 * Converts banks between three forms: the bytes of a bank file, a BankFile in memory and the state
 * of a loaded plug-in. Loading runs from readBankFile through parseBank to applyBank; saving runs
 * from captureBank through serializeBank to writeBankFile. The kind field picks the path in each
 * step: an 'FBCh' bank carries one opaque chunk, an 'FxBk' bank a list of named programs with
 * their parameter values. Functions that can fail return false and put the reason in error.
 */
#include "tools/host/fx_bank_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/platform/whole_file.h"
#include "host/vst/fxbank.h"
#include "tools/host/plugin_host.h"

namespace fxbank {

namespace {

// Does no bounds check: the caller must already have made sure that four bytes exist at offset.
uint32_t word(const unsigned char* data, size_t offset) { return readBigEndian32(data + offset); }

// Copies the bits instead of converting the number, so 0x3f800000 becomes 1.0f; memcpy does this
// without breaking the aliasing rules.
float floatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t bitsFromFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Overwrites four bytes in place and does not grow out, which must already have its final size.
void put(std::vector<unsigned char>& out, size_t offset, uint32_t value) {
  writeBigEndian32(out.data() + offset, value);
}

// Files larger than this are not banks anyone wrote; refusing them keeps a stray path from
// making the tool read gigabytes.
constexpr size_t kMaxBankFileSize = size_t{1} << 30;

}  // namespace

// Writes the four bytes of the id from the highest to the lowest, then the number itself:
// 0x71746d31 gives 'qtm1' (1903455537).
std::string formatId(VstInt32 id) {
  const uint32_t bits = static_cast<uint32_t>(id);
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned char c = static_cast<unsigned char>(bits >> shift);
    // Only printable ASCII goes out as it is. Other bytes become four characters such as \x00, so
    // a damaged id cannot put control characters into a message.
    if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      text += escaped;
    }
  }
  text += "' (" + std::to_string(id) + ")";
  return text;
}

// Checks every program in an 'FxBk' file but stores only the first keepPrograms of them, so
// numPrograms can be larger than programs.size(): five programs read with a limit of 2 give 5 and
// 2. Bytes after the chunk or the last program are ignored. After a failure the bank may be partly
// filled and should not be used.
bool parseBank(const unsigned char* data, size_t size, BankFile& bank, std::string& error,
               size_t keepPrograms) {
  bank = BankFile();
  // Has to come before the header reads below, as word() relies on its caller for the length.
  if (size < static_cast<size_t>(kBankHeaderSize)) {
    error = "not a bank file: " + std::to_string(size) + " bytes, shorter than the bank header";
    return false;
  }
  if (static_cast<VstInt32>(word(data, kMagicOffset)) != kChunkMagic) {
    error = "not a bank file: it does not start with 'CcnK'";
    return false;
  }
  const VstInt32 kind = static_cast<VstInt32>(word(data, kKindOffset));
  if (kind != kBankMagic && kind != kChunkBankMagic) {
    error = "not a bank file: its kind is " + formatId(kind) + ", not 'FxBk' or 'FBCh'";
    return false;
  }
  bank.kind = kind;
  bank.formatVersion = static_cast<VstInt32>(word(data, kVersionOffset));
  bank.effectId = static_cast<VstInt32>(word(data, kEffectIdOffset));
  bank.effectVersion = static_cast<VstInt32>(word(data, kEffectVersionOffset));
  const uint32_t numPrograms = word(data, kNumProgramsOffset);

  if (kind == kChunkBankMagic) {
    bank.numPrograms = static_cast<VstInt32>(numPrograms);
    // The chunk size lies beyond the common header, so it needs a length check of its own. This
    // also keeps size - kChunkOffset below from wrapping around.
    if (size < static_cast<size_t>(kChunkOffset)) {
      error = "damaged bank file: the chunk bank ends before its chunk size";
      return false;
    }
    const uint64_t chunkSize = word(data, kChunkSizeOffset);
    if (chunkSize > size - kChunkOffset) {
      error = "damaged bank file: its chunk claims " + std::to_string(chunkSize) +
              " bytes, the file holds " + std::to_string(size - kChunkOffset);
      return false;
    }
    bank.chunk.assign(data + kChunkOffset, data + kChunkOffset + chunkSize);
    return true;
  }

  // 'FxBk': numPrograms programs in the fxProgram layout from the end of the header on.
  if (numPrograms > 0x7fffffffu) {
    error = "damaged bank file: negative number of programs";
    return false;
  }
  bank.numPrograms = static_cast<VstInt32>(numPrograms);
  // The loop keeps offset <= size: it starts at the header's end, already checked, and moves on
  // only by a programSize that fits in the rest. That is why size - offset cannot wrap.
  size_t offset = kBankHeaderSize;
  for (uint32_t i = 0; i < numPrograms; ++i) {
    // Built only for an error: a bank may hold millions of programs.
    auto where = [i] { return "damaged bank file: program " + std::to_string(i); };
    if (size - offset < static_cast<size_t>(kProgramParamsOffset)) {
      error = where() + " is cut off";
      return false;
    }
    const unsigned char* program = data + offset;
    if (static_cast<VstInt32>(word(program, 0)) != kChunkMagic ||
        static_cast<VstInt32>(word(program, 8)) != kProgramMagic) {
      error = where() + " is not an 'FxCk' program";
      return false;
    }
    // Computed in 64 bits because the count comes from the file: with 0x40000001 parameters, 4 *
    // numParams would wrap to 4 in 32 bits and pass the check below.
    const uint64_t numParams = word(program, kProgramNumParamsOffset);
    const uint64_t programSize = kProgramParamsOffset + 4 * numParams;
    if (programSize > size - offset) {
      error = where() + " claims " + std::to_string(numParams) + " parameters beyond the file's end";
      return false;
    }
    // Advances before the limit is tested, so programs that are not kept are still stepped over
    // and checked.
    offset += programSize;
    if (bank.programs.size() >= keepPrograms) continue;
    BankProgram entry;
    const char* name = reinterpret_cast<const char*>(program + kProgramNameOffset);
    // The name may fill its whole field with no terminating zero, so the search for the end stops
    // at the field's size.
    entry.name.assign(name, strnlen(name, kProgramNameSize));
    entry.values.resize(numParams);
    for (uint64_t j = 0; j < numParams; ++j)
      entry.values[j] = floatFromBits(word(program, kProgramParamsOffset + 4 * j));
    bank.programs.push_back(std::move(entry));
  }
  return true;
}

// Works out the full size first, then fills the buffer in place. For an 'FxBk' bank the programs
// actually held are counted, not numPrograms, so a bank parsed with a small keepPrograms is
// written with just those it kept.
std::vector<unsigned char> serializeBank(const BankFile& bank) {
  size_t size = kBankHeaderSize;
  if (bank.kind == kChunkBankMagic) {
    size = kChunkOffset + bank.chunk.size();
  } else {
    for (const BankProgram& program : bank.programs)
      size += kProgramParamsOffset + 4 * program.values.size();
  }
  // The zero fill matters: it supplies the end of each program name and the value of any header
  // bytes not set below.
  std::vector<unsigned char> out(size, 0);
  put(out, kMagicOffset, static_cast<uint32_t>(kChunkMagic));
  // The size field leaves out the magic and itself, 4 bytes each, hence the 8; each program's own
  // size field below follows the same rule.
  put(out, kByteSizeOffset, static_cast<uint32_t>(size - 8));
  put(out, kKindOffset, static_cast<uint32_t>(bank.kind));
  put(out, kVersionOffset, static_cast<uint32_t>(bank.formatVersion));
  put(out, kEffectIdOffset, static_cast<uint32_t>(bank.effectId));
  put(out, kEffectVersionOffset, static_cast<uint32_t>(bank.effectVersion));
  if (bank.kind == kChunkBankMagic) {
    // A chunk is opaque, so its programs cannot be counted here and the stored number is used.
    put(out, kNumProgramsOffset, static_cast<uint32_t>(bank.numPrograms));
    put(out, kChunkSizeOffset, static_cast<uint32_t>(bank.chunk.size()));
    if (!bank.chunk.empty()) std::memcpy(out.data() + kChunkOffset, bank.chunk.data(), bank.chunk.size());
    return out;
  }
  put(out, kNumProgramsOffset, static_cast<uint32_t>(bank.programs.size()));
  size_t offset = kBankHeaderSize;
  for (const BankProgram& program : bank.programs) {
    const size_t programSize = kProgramParamsOffset + 4 * program.values.size();
    put(out, offset + 0, static_cast<uint32_t>(kChunkMagic));
    put(out, offset + 4, static_cast<uint32_t>(programSize - 8));
    put(out, offset + 8, static_cast<uint32_t>(kProgramMagic));
    put(out, offset + 12, 1);
    put(out, offset + 16, static_cast<uint32_t>(bank.effectId));
    put(out, offset + 20, static_cast<uint32_t>(bank.effectVersion));
    put(out, offset + kProgramNumParamsOffset, static_cast<uint32_t>(program.values.size()));
    // Copies at most one byte less than the field, so a zero from the fill always ends the name.
    std::memcpy(out.data() + offset + kProgramNameOffset, program.name.data(),
                std::min(program.name.size(), static_cast<size_t>(kProgramNameSize - 1)));
    for (size_t j = 0; j < program.values.size(); ++j)
      put(out, offset + kProgramParamsOffset + 4 * j, bitsFromFloat(program.values[j]));
    offset += programSize;
  }
  return out;
}

bool readBankFile(const std::string& path, BankFile& bank, std::string& error,
                  size_t keepPrograms) {
  std::vector<unsigned char> data;
  switch (readWholeFile(path.c_str(), kMaxBankFileSize, data)) {
    case WholeFileStatus::kRead: break;
    case WholeFileStatus::kCannotOpen:
      error = "cannot open bank " + path + ": " + std::strerror(errno);
      return false;
    case WholeFileStatus::kNotRegular:
      error = "bank " + path + " is not a regular file";
      return false;
    case WholeFileStatus::kTooLarge:
      error = "bank " + path + " is too large to be a bank file";
      return false;
    default:
      error = "cannot read bank " + path;
      return false;
  }
  // Puts the path in front of parseBank's message, which knows nothing of files.
  if (!parseBank(data.data(), data.size(), bank, error, keepPrograms)) {
    error = "bank " + path + ": " + error;
    return false;
  }
  return true;
}

bool writeBankFile(const std::string& path, const BankFile& bank, std::string& error) {
  const std::vector<unsigned char> data = serializeBank(bank);
  // A new file replaces the old one only once it is whole: a failed write keeps the old bank.
  std::string reason;
  if (!replaceWholeFile(path.c_str(), data.data(), data.size(), &reason)) {
    error = "cannot write bank " + path + ": " + reason;
    return false;
  }
  return true;
}

bool applyBank(const PluginHost& host, const BankFile& bank, std::string& error) {
  const AEffect* effect = host.effect();
  if (!effect) {
    error = "no plug-in loaded";
    return false;
  }
  // Checked before anything is sent, so a bank for another plug-in changes nothing in this one.
  if (bank.effectId != effect->uniqueID) {
    error = "the bank belongs to the plug-in " + formatId(bank.effectId) + ", not to " +
            formatId(effect->uniqueID);
    return false;
  }
  if (bank.kind == kChunkBankMagic) {
    if (!(effect->flags & effFlagsProgramChunks)) {
      error = "the bank holds a chunk, but the plug-in does not take program chunks";
      return false;
    }
    // effSetChunk takes a writable pointer: hand the plug-in a copy so the bank stays as read.
    std::vector<unsigned char> copy(bank.chunk);
    // A plug-in answers 0 for a chunk it does not take (a host may go on; this tool says so).
    if (host.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()),
                      copy.empty() ? nullptr : copy.data(), 0) == 0) {
      error = "the plug-in refused the bank's chunk of " + std::to_string(copy.size()) + " bytes";
      return false;
    }
    return true;
  }
  // Parameters and names go to the program that is current, so the loop has to select each one in
  // turn; the user's selection is kept here and restored at the end.
  const VstInt32 current = static_cast<VstInt32>(host.dispatch(effGetProgram));
  // Programs beyond the plug-in's count are dropped, and a shorter bank leaves the remaining ones
  // as they are. A plug-in that reports no programs is treated as having one.
  const size_t programs = std::min(bank.programs.size(), static_cast<size_t>(std::max(effect->numPrograms, 1)));
  for (size_t i = 0; i < programs; ++i) {
    const BankProgram& program = bank.programs[i];
    host.dispatch(effBeginSetProgram);
    host.dispatch(effSetProgram, 0, static_cast<VstIntPtr>(i));
    host.dispatch(effEndSetProgram);
    char name[kVstMaxProgNameLen] = {};
    // Copies one byte less than the buffer, which starts zeroed, so a longer name is cut and still
    // ends in a zero.
    std::strncpy(name, program.name.c_str(), sizeof name - 1);
    host.dispatch(effSetProgramName, 0, 0, name);
    // The max keeps a negative count from turning into a huge size_t.
    const size_t params = std::min(program.values.size(), static_cast<size_t>(std::max(effect->numParams, 0)));
    for (size_t j = 0; j < params; ++j) host.setParameter(static_cast<VstInt32>(j), program.values[j]);
  }
  host.dispatch(effSetProgram, 0, current);
  return true;
}

// Fills bank from the plug-in's present state, as a chunk if it supports program chunks and
// program by program otherwise. The second way switches programs while it reads and then returns
// to the one that was current.
bool captureBank(const PluginHost& host, BankFile& bank, std::string& error) {
  const AEffect* effect = host.effect();
  if (!effect) {
    error = "no plug-in loaded";
    return false;
  }
  bank = BankFile();
  bank.effectId = effect->uniqueID;
  bank.effectVersion = effect->version;
  bank.numPrograms = effect->numPrograms;
  if (effect->flags & effFlagsProgramChunks) {
    bank.kind = kChunkBankMagic;
    void* data = nullptr;
    // Index 0 asks for the whole bank rather than a single program. The memory stays the
    // plug-in's, so the bytes are copied into bank below.
    const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
    // A size of 0 is accepted and leaves an empty chunk; a positive size without data is an error.
    if (size < 0 || (size > 0 && !data)) {
      error = "the plug-in gave no chunk for the bank";
      return false;
    }
    if (size > 0) {
      const unsigned char* bytes = static_cast<const unsigned char*>(data);
      bank.chunk.assign(bytes, bytes + size);
    }
    return true;
  }
  bank.kind = kBankMagic;
  const VstInt32 current = static_cast<VstInt32>(host.dispatch(effGetProgram));
  const VstInt32 programs = std::max(effect->numPrograms, 1);
  for (VstInt32 i = 0; i < programs; ++i) {
    // With no programs reported there is nothing to select, and the single pass captures the
    // current state.
    if (effect->numPrograms > 0) host.dispatch(effSetProgram, 0, i);
    BankProgram program;
    program.name = host.getString(effGetProgramName);
    if (program.name.size() >= static_cast<size_t>(kProgramNameSize))
      program.name.resize(kProgramNameSize - 1);
    for (VstInt32 j = 0; j < effect->numParams; ++j) program.values.push_back(host.getParameter(j));
    bank.programs.push_back(std::move(program));
  }
  if (effect->numPrograms > 0) host.dispatch(effSetProgram, 0, current);
  // Replaces the count set above, so a plug-in reporting 0 programs yields a bank of 1, matching
  // the list.
  bank.numPrograms = programs;
  return true;
}

}  // namespace fxbank
