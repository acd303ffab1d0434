// VST bank files (.fxb) in the published fxBank layout: a bank of parameter programs ('FxBk') or a
// bank holding the effect's opaque chunk ('FBCh'). Every 32-bit header field is big-endian in the
// file. Parsing checks every size the file claims against the data it has, so a damaged file is
// refused with a reason and never read beyond its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/vst/aeffect.h"
#include "host/vst/fxbank.h"

class PluginHost;

namespace fxbank {

// One program of an 'FxBk' bank.
struct BankProgram {
  std::string name;           // up to 27 characters (28 bytes in the file)
  std::vector<float> values;  // one per parameter
};

struct BankFile {
  VstInt32 kind = kChunkBankMagic;  // kBankMagic or kChunkBankMagic
  VstInt32 formatVersion = 1;
  VstInt32 effectId = 0;
  VstInt32 effectVersion = 0;
  VstInt32 numPrograms = 0;
  std::vector<unsigned char> chunk;   // 'FBCh': the effect's chunk
  std::vector<BankProgram> programs;  // 'FxBk': numPrograms programs
};

// Parses a whole file image. False with error set to a one-line reason when the data is not a
// bank or is shorter than its fields say. Of an 'FxBk' bank only the first keepPrograms programs
// are kept in bank.programs (all are checked; numPrograms stays what the file says).
bool parseBank(const unsigned char* data, size_t size, BankFile& bank, std::string& error,
               size_t keepPrograms = SIZE_MAX);
// The file image of a bank (header fields big-endian, byte size = file size - 8).
std::vector<unsigned char> serializeBank(const BankFile& bank);

// Reads and parses a bank file (a regular file of at most 1 GiB; a FIFO is refused unread).
bool readBankFile(const std::string& path, BankFile& bank, std::string& error,
                  size_t keepPrograms = SIZE_MAX);
// Writes the bank's file image to path through a temporary file beside it that replaces path
// once it is whole, so that a failed write (a full disk, a size limit) leaves the old file as it
// was.
bool writeBankFile(const std::string& path, const BankFile& bank, std::string& error);

// "'Rcdr' (1382245490)": the four characters of an ID (non-printable ones as \xNN) and its value.
std::string formatId(VstInt32 id);

// Gives a bank to a loaded plug-in as a host does: 'FBCh' through effSetChunk (bank, not preset);
// 'FxBk' program by program through effSetProgram, the program name and setParameter, then the
// program that was current is selected again. Refused (false, error set) when the bank belongs to
// another plug-in, is a chunk bank for a plug-in without program chunks, or the plug-in refuses
// its chunk.
bool applyBank(const PluginHost& host, const BankFile& bank, std::string& error);
// Takes the plug-in's state as a host saves a bank: 'FBCh' from effGetChunk when the plug-in has
// program chunks, else 'FxBk' from every program's parameter values and name.
bool captureBank(const PluginHost& host, BankFile& bank, std::string& error);

}  // namespace fxbank
