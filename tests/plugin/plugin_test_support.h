// Shared pieces of the plug-in's tests: a temporary data folder that the default-bank lookup
// finds, bank files in the fxBank layout and the built module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform/platform_paths.h"
#include "host/vst/aeffect.h"
#include "host/vst/fxbank.h"
#include "plugin/program_record.h"
#include "tests/common/test_platform.h"
#include "tools/host/plugin_host.h"

namespace tm1test {

using Bytes = std::vector<unsigned char>;

constexpr VstInt32 kTm1Id = vstFourCC('q', 't', 'm', '1');

#if !defined(_WIN32)
// A fresh folder D with D/Vantrel/TM1/Presets (and an empty default skin), made the only entry of
// XDG_DATA_DIRS so that the effect looks for D/Vantrel/TM1/Presets/default.fxb. Removed again,
// with the old value restored.
class TempDataFolder {
 public:
  TempDataFolder() {
    root = makeTemporaryFolder("tm1-plugin-test").string();
    std::filesystem::create_directories(presetsFolder());
    // An empty skin, so that the editor the effect builds finds its document and says nothing.
    std::filesystem::create_directories(root + "/Vantrel/TM1/Skins/skin");
    std::ofstream(root + "/Vantrel/TM1/Skins/skin/skin.xml") << "<GUI></GUI>";
    if (const char* old = std::getenv("XDG_DATA_DIRS")) {
      hadOld = true;
      oldValue = old;
    }
    setEnvironment("XDG_DATA_DIRS", root.c_str());
  }
  ~TempDataFolder() {
    setEnvironment("XDG_DATA_DIRS", hadOld ? oldValue.c_str() : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string presetsFolder() const { return root + "/Vantrel/TM1/Presets"; }
  std::string bankPath() const { return presetsFolder() + "/default.fxb"; }
  void writeBank(const Bytes& bytes) const {
    std::ofstream out(bankPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string root;
  bool hadOld = false;
  std::string oldValue;
};
#else
// The machine-wide application-data folder that the shell names (C:\ProgramData in a Wine
// prefix) with Vantrel\TM1\Presets in it, where the effect looks for default.fxb, and an empty
// default skin in Vantrel\TM1\Skins\skin. The folder cannot be moved for a test, so a bank
// already there (an installed product) is never touched: the test fails instead. The files and
// the folders this made are removed again.
class TempDataFolder {
 public:
  TempDataFolder() {
    char shellFolder[1024] = "";
    if (!findDataFolder("", shellFolder, sizeof shellFolder)) {
      ADD_FAILURE() << "the shell names no common application-data folder";
      return;
    }
    root = shellFolder;
    if (std::filesystem::exists(bankPath())) {
      ADD_FAILURE() << bankPath() << " exists already; the tests leave an installed bank alone";
      root.clear();
      return;
    }
    const std::string product = root + "\\Vantrel\\TM1";
    for (const std::string& folder : {root + "\\Vantrel", product, presetsFolder(),
                                      product + "\\Skins", product + "\\Skins\\skin"})
      if (std::filesystem::create_directory(folder)) made.push_back(folder);
    // An empty skin, so that the editor the effect builds finds its document and says nothing.
    skinFile = product + "\\Skins\\skin\\skin.xml";
    if (std::filesystem::exists(skinFile)) {
      skinFile.clear();  // an installed skin stays as it is
    } else {
      std::ofstream(skinFile) << "<GUI></GUI>";
    }
  }
  ~TempDataFolder() {
    if (root.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(bankPath(), ignored);
    if (!skinFile.empty()) std::filesystem::remove(skinFile, ignored);
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
      std::filesystem::remove(*folder, ignored);
  }
  std::string presetsFolder() const { return root + "\\Vantrel\\TM1\\Presets"; }
  std::string bankPath() const { return presetsFolder() + "\\default.fxb"; }
  void writeBank(const Bytes& bytes) const {
    if (root.empty()) return;
    std::ofstream out(bankPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string root;
  std::string skinFile;  // made by this, so removed again
  std::vector<std::string> made;
};
#endif

inline void putWord(Bytes& bytes, size_t offset, uint32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4);
  fxbank::writeBigEndian32(bytes.data() + offset, value);
}

inline uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The 156-byte bank header; byteSize is filled in by finishBank.
inline Bytes bankHeader(VstInt32 kind, VstInt32 effectId, VstInt32 numPrograms) {
  Bytes bytes(fxbank::kBankHeaderSize, 0);
  putWord(bytes, fxbank::kMagicOffset, fxbank::kChunkMagic);
  putWord(bytes, fxbank::kKindOffset, kind);
  putWord(bytes, fxbank::kVersionOffset, kind == fxbank::kChunkBankMagic ? 2 : 1);
  putWord(bytes, fxbank::kEffectIdOffset, effectId);
  putWord(bytes, fxbank::kEffectVersionOffset, 1);
  putWord(bytes, fxbank::kNumProgramsOffset, numPrograms);
  return bytes;
}

inline void finishBank(Bytes& bytes) {
  putWord(bytes, fxbank::kByteSizeOffset, static_cast<uint32_t>(bytes.size() - 8));
}

// An 'FBCh' bank holding chunk; declaredSize replaces the chunk-size field when not negative.
inline Bytes chunkBank(const unsigned char* chunk, size_t size, VstInt32 effectId = kTm1Id,
                       int64_t declaredSize = -1) {
  Bytes bytes = bankHeader(fxbank::kChunkBankMagic, effectId, kNumPrograms);
  putWord(bytes, fxbank::kChunkSizeOffset,
          static_cast<uint32_t>(declaredSize >= 0 ? declaredSize : static_cast<int64_t>(size)));
  bytes.insert(bytes.end(), chunk, chunk + size);
  finishBank(bytes);
  return bytes;
}

// An 'FxBk' bank: one program per entry of values, each with that many parameters.
inline Bytes parameterBank(const std::vector<std::vector<float>>& values,
                           VstInt32 effectId = kTm1Id) {
  Bytes bytes = bankHeader(fxbank::kBankMagic, effectId, static_cast<VstInt32>(values.size()));
  for (const std::vector<float>& program : values) {
    size_t start = bytes.size();
    bytes.resize(start + fxbank::kProgramParamsOffset + 4 * program.size(), 0);
    putWord(bytes, start + 0, fxbank::kChunkMagic);
    putWord(bytes, start + 4, static_cast<uint32_t>(48 + 4 * program.size()));
    putWord(bytes, start + 8, fxbank::kProgramMagic);
    putWord(bytes, start + 12, 1);
    putWord(bytes, start + 16, effectId);
    putWord(bytes, start + 20, 1);
    putWord(bytes, start + fxbank::kProgramNumParamsOffset, static_cast<uint32_t>(program.size()));
    std::memcpy(bytes.data() + start + fxbank::kProgramNameOffset, "Bank program", 12);
    for (size_t j = 0; j < program.size(); ++j)
      putWord(bytes, start + fxbank::kProgramParamsOffset + 4 * j, floatBits(program[j]));
  }
  finishBank(bytes);
  return bytes;
}

inline std::string modulePath() { return builtPluginPath(); }

// The whole bank as the host sees it through effGetChunk.
inline Bytes bankOf(const PluginHost& host) {
  void* data = nullptr;
  VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return size > 0 && bytes ? Bytes(bytes, bytes + size) : Bytes();
}

inline const ProgramRecord& programIn(const Bytes& bank, int index) {
  return reinterpret_cast<const ProgramRecord*>(bank.data())[index];
}

}  // namespace tm1test
