// Bank files in the fxBank layout: the image written, and damaged files refused without reading
// past their data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tools/host/fx_bank_file.h"

namespace {

using fxbank::BankFile;
using fxbank::BankProgram;

// Banks are serialized to images, checked at fixed byte offsets and parsed back, then cut short or
// overwritten in one field to see the parser refuse them. chunkBank and programBank supply the two
// kinds of bank; parsePrefix parses a copy and also demands an error text with each refusal. The
// offsets used throughout come from these two samples: a 156-byte header, then either a size word
// and the chunk at 160, or program records of 64 bytes at 156 and 220.
BankFile chunkBank() {
  BankFile bank;
  bank.kind = fxbank::kChunkBankMagic;
  bank.effectId = vstFourCC('R', 'c', 'd', 'r');
  bank.effectVersion = 7;
  bank.numPrograms = 3;
  // The zero in the middle would cut the data short if it were handled as text.
  bank.chunk = {1, 2, 3, 4, 5, 0, 255, 9, 8, 7};
  return bank;
}

// Two values per program make each record 56 + 2 * 4 = 64 bytes. The damaged-field offsets rely on
// that, so changing the number of values here moves them.
BankFile programBank() {
  BankFile bank;
  bank.kind = fxbank::kBankMagic;
  bank.effectId = vstFourCC('Z', 'C', 'M', 'P');
  bank.effectVersion = 262400;
  bank.programs = {{"First", {0.25f, -0.5f}}, {"Second program", {1.0f, 1e-30f}}};
  bank.numPrograms = 2;
  return bank;
}

// Parses a heap copy of exactly `size` bytes, so that the sanitizer build sees any read past it.
bool parsePrefix(const std::vector<unsigned char>& image, size_t size, BankFile& bank) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(copy.get(), image.data(), size);
  std::string error;
  const bool ok = fxbank::parseBank(copy.get(), size, bank, error);
  if (!ok) {
    EXPECT_FALSE(error.empty());
  }
  return ok;
}

// The offset is not checked; callers need four bytes left in the image from there, hence the size
// assertions before the first use.
uint32_t wordAt(const std::vector<unsigned char>& image, size_t offset) {
  return fxbank::readBigEndian32(image.data() + offset);
}

TEST(BankFile, ChunkBankImageIsBigEndianAndReadsBack) {
  const BankFile bank = chunkBank();
  const std::vector<unsigned char> image = fxbank::serializeBank(bank);
  ASSERT_EQ(image.size(), 160u + bank.chunk.size());
  EXPECT_EQ(0, std::memcmp(image.data(), "CcnK", 4));
  // The size field leaves out the magic and itself: an image of 160 + 10 = 170 bytes stores 162.
  EXPECT_EQ(wordAt(image, 4), image.size() - 8);
  EXPECT_EQ(0, std::memcmp(image.data() + 8, "FBCh", 4));
  EXPECT_EQ(0, std::memcmp(image.data() + 16, "Rcdr", 4));
  EXPECT_EQ(wordAt(image, 20), 7u);
  EXPECT_EQ(wordAt(image, 24), 3u);
  EXPECT_EQ(wordAt(image, 156), bank.chunk.size());
  EXPECT_EQ(0, std::memcmp(image.data() + 160, bank.chunk.data(), bank.chunk.size()));

  BankFile read;
  ASSERT_TRUE(parsePrefix(image, image.size(), read));
  EXPECT_EQ(read.kind, bank.kind);
  EXPECT_EQ(read.effectId, bank.effectId);
  EXPECT_EQ(read.effectVersion, bank.effectVersion);
  EXPECT_EQ(read.numPrograms, 3);
  EXPECT_EQ(read.chunk, bank.chunk);
}

TEST(BankFile, ProgramBankImageReadsBack) {
  const BankFile bank = programBank();
  const std::vector<unsigned char> image = fxbank::serializeBank(bank);
  ASSERT_EQ(image.size(), 156u + 2 * (56 + 2 * 4));
  EXPECT_EQ(0, std::memcmp(image.data() + 8, "FxBk", 4));
  EXPECT_EQ(wordAt(image, 24), 2u);
  // The first program: 'CcnK', its size after that field, 'FxCk', parameter count, name, values.
  EXPECT_EQ(0, std::memcmp(image.data() + 156, "CcnK", 4));
  // A record's size also leaves out its first eight bytes, so a 64-byte record stores 56.
  EXPECT_EQ(wordAt(image, 160), 56u + 8 - 8);
  EXPECT_EQ(0, std::memcmp(image.data() + 164, "FxCk", 4));
  EXPECT_EQ(wordAt(image, 156 + 24), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + 156 + 28), "First");
  EXPECT_EQ(wordAt(image, 156 + 56), 0x3e800000u);  // 0.25f

  BankFile read;
  ASSERT_TRUE(parsePrefix(image, image.size(), read));
  ASSERT_EQ(read.programs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.programs[i].name, bank.programs[i].name);
    EXPECT_EQ(read.programs[i].values, bank.programs[i].values);
  }
}

TEST(BankFile, EveryTruncatedImageIsRefused) {
  for (const BankFile& bank : {chunkBank(), programBank()}) {
    const std::vector<unsigned char> image = fxbank::serializeBank(bank);
    // Runs from the empty prefix to the one lacking just the last byte, 0 to 169 for the chunk
    // bank and 0 to 283 for the program bank. The full size is left out because it is valid.
    for (size_t size = 0; size < image.size(); ++size) {
      BankFile read;
      EXPECT_FALSE(parsePrefix(image, size, read)) << "prefix of " << size << " bytes";
    }
  }
}

TEST(BankFile, DamagedFieldsAreRefused) {
  struct Case {
    const char* what;
    bool programBank;
    size_t offset;
    uint32_t value;
  };
  // Small excesses test the exact limit: 11 is one more than the chunk's 10 bytes, and three
  // parameters in the second record need 68 bytes where 64 remain. Huge values test the
  // arithmetic: 4 * 0xffffffff wraps to a small negative number in 32 bits.
  const Case cases[] = {
      {"wrong chunk magic", false, 0, vstFourCC('C', 'c', 'n', 'k')},
      {"single program kind", false, 8, static_cast<uint32_t>(fxbank::kProgramMagic)},
      {"chunk program kind", false, 8, static_cast<uint32_t>(fxbank::kChunkProgramMagic)},
      {"chunk size past the end", false, 156, 11},
      {"huge chunk size", false, 156, 0xffffffffu},
      {"more programs than the file holds", true, 24, 3},
      {"negative number of programs", true, 24, 0x80000000u},
      {"program without its magic", true, 156 + 8, vstFourCC('F', 'x', 'B', 'k')},
      {"huge parameter count", true, 156 + 24, 0xffffffffu},
      {"parameter count past the end", true, 156 + 64 + 24, 3},
  };
  for (const Case& c : cases) {
    // A new image for each case, so that exactly one field is damaged at a time.
    std::vector<unsigned char> image = fxbank::serializeBank(c.programBank ? programBank() : chunkBank());
    fxbank::writeBigEndian32(image.data() + c.offset, c.value);
    BankFile read;
    EXPECT_FALSE(parsePrefix(image, image.size(), read)) << c.what;
  }
}

// A bank may announce millions of programs: all are checked, only those a plug-in has are kept.
TEST(BankFile, OnlyTheProgramsAskedForAreKept) {
  BankFile bank = programBank();
  // The first two programs stay and 99998 empty ones of 56 bytes follow; numPrograms has to be
  // raised with them to match.
  bank.programs.resize(100000, BankProgram{"", {}});
  bank.numPrograms = 100000;
  const std::vector<unsigned char> image = fxbank::serializeBank(bank);
  BankFile read;
  std::string error;
  // Calls the parser directly because parsePrefix does not pass on the limit of 16. The count read
  // stays the file's own; only the list is shortened.
  ASSERT_TRUE(fxbank::parseBank(image.data(), image.size(), read, error, 16)) << error;
  EXPECT_EQ(read.numPrograms, 100000);
  ASSERT_EQ(read.programs.size(), 16u);
  EXPECT_EQ(read.programs[1].name, "Second program");
  // The programs beyond those kept are still checked: a cut-off one refuses the bank.
  EXPECT_FALSE(fxbank::parseBank(image.data(), image.size() - 1, read, error, 16));
}

TEST(BankFile, ProgramNameWithoutTerminatorStaysInsideItsField) {
  std::vector<unsigned char> image = fxbank::serializeBank(programBank());
  // Fills the name field, bytes 28 to 55 of the record, to its end. A reader looking for a
  // terminator would run into the first value, whose leading byte 0x3e would show up in the name.
  std::memset(image.data() + 156 + 28, 'x', 28);
  BankFile read;
  ASSERT_TRUE(parsePrefix(image, image.size(), read));
  EXPECT_EQ(read.programs[0].name, std::string(28, 'x'));
  EXPECT_EQ(read.programs[0].values, programBank().programs[0].values);
}

TEST(BankFile, FourCharacterIdsAreShownWithTheirValue) {
  // The characters are the bytes from the highest down, 0x71746d31 here; bytes that cannot be
  // printed, as in the id 1, appear as hexadecimal escapes.
  EXPECT_EQ(fxbank::formatId(vstFourCC('q', 't', 'm', '1')), "'qtm1' (1903455537)");
  EXPECT_EQ(fxbank::formatId(1), "'\\x00\\x00\\x00\\x01' (1)");
}

}  // namespace
