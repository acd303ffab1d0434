// The bank-file reader on arbitrary bytes. A refusal must say why; an accepted bank must hold
// only what the file holds, and writing it out and reading that back must give the same bank.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_check.h"
#include "tools/host/fx_bank_file.h"

namespace {

bool sameFloats(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool sameBank(const fxbank::BankFile& a, const fxbank::BankFile& b) {
  if (a.kind != b.kind || a.formatVersion != b.formatVersion || a.effectId != b.effectId ||
      a.effectVersion != b.effectVersion || a.numPrograms != b.numPrograms ||
      a.chunk != b.chunk || a.programs.size() != b.programs.size())
    return false;
  for (size_t i = 0; i < a.programs.size(); ++i)
    if (a.programs[i].name != b.programs[i].name ||
        !sameFloats(a.programs[i].values, b.programs[i].values))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fxbank::BankFile bank;
  std::string error;
  if (!fxbank::parseBank(data, size, bank, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }

  // Nothing beyond the file: the chunk, or the programs with their 56-byte headers, fit in it.
  FUZZ_CHECK(bank.kind == fxbank::kBankMagic || bank.kind == fxbank::kChunkBankMagic);
  if (bank.kind == fxbank::kChunkBankMagic) {
    FUZZ_CHECK(bank.programs.empty());
    FUZZ_CHECK(bank.chunk.size() <= size - fxbank::kChunkOffset);
    FUZZ_CHECK(bank.chunk.empty() ||
               std::memcmp(bank.chunk.data(), data + fxbank::kChunkOffset, bank.chunk.size()) == 0);
  } else {
    FUZZ_CHECK(bank.chunk.empty());
    FUZZ_CHECK(bank.programs.size() == static_cast<size_t>(bank.numPrograms));
    size_t bytes = fxbank::kBankHeaderSize;
    for (const fxbank::BankProgram& program : bank.programs) {
      FUZZ_CHECK(program.name.size() <= static_cast<size_t>(fxbank::kProgramNameSize));
      bytes += fxbank::kProgramParamsOffset + 4 * program.values.size();
    }
    FUZZ_CHECK(bytes <= size);
  }

  // Written out, the bank reads back as the same bank, except that a name of all 28 bytes comes
  // back cut to the 27 that are written; and the image of that is the same image again.
  const std::vector<unsigned char> image = fxbank::serializeBank(bank);
  fxbank::BankFile reread;
  FUZZ_CHECK(fxbank::parseBank(image.data(), image.size(), reread, error));
  fxbank::BankFile expected = bank;
  for (fxbank::BankProgram& program : expected.programs)
    if (program.name.size() >= static_cast<size_t>(fxbank::kProgramNameSize))
      program.name.resize(fxbank::kProgramNameSize - 1);
  FUZZ_CHECK(sameBank(expected, reread));
  FUZZ_CHECK(fxbank::serializeBank(reread) == image);
  return 0;
}
