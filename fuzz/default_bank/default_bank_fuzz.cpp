// The default bank file from outside: each input becomes default.fxb in a scratch data folder
// and the effect is constructed, which loads it. A refused file must say why with one of the
// loader's two messages and leave every program in its default state; whatever is loaded must
// keep the parameters in 0..1 and the names terminated, and a block of audio processed from it
// must be finite and bounded. One effect serves every input: it is brought back to the state
// construction has before the bank is loaded, then loads it as construction does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/common/effect_rig.h"
#include "fuzz/common/fuzz_check.h"
#include "host/platform/message_box.h"

namespace {

char gFolder[] = "/tmp/tm1-fuzz-bank-XXXXXX";
std::string gBankPath;
std::vector<unsigned char> gDefaults;  // the bank of an effect that found no file
VstXSynth* gEffect = nullptr;
std::vector<std::string> gMessages;

void record(const char* caption, const char* text) {
  gMessages.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

void removeScratch() {
  std::error_code error;
  std::filesystem::remove_all(gFolder, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_CHECK(mkdtemp(gFolder) != nullptr);
  std::atexit(&removeScratch);
  const std::filesystem::path presets = std::filesystem::path(gFolder) / "Vantrel/TM1/Presets";
  std::filesystem::create_directories(presets);
  gBankPath = (presets / "default.fxb").string();
  // An empty skin: the editor the effect builds finds its document and says nothing.
  const std::filesystem::path skin = std::filesystem::path(gFolder) / "Vantrel/TM1/Skins/skin";
  std::filesystem::create_directories(skin);
  FILE* document = std::fopen((skin / "skin.xml").string().c_str(), "wb");
  FUZZ_CHECK(document != nullptr);
  std::fputs("<GUI></GUI>", document);
  FUZZ_CHECK(std::fclose(document) == 0);
  setenv("XDG_DATA_DIRS", gFolder, 1);
  setMessageSink(&record);

  gEffect = new VstXSynth(&fuzzrig::host);
  gDefaults = fuzzrig::defaultBank();
  FUZZ_CHECK(fuzzrig::bankOf(*gEffect) == gDefaults);
  FUZZ_CHECK(gMessages.empty());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(gBankPath.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);

  gMessages.clear();
  VstXSynth& effect = *gEffect;
  effect.restoreConstructedState();  // as construction does: default programs, then the file
  FUZZ_CHECK(gMessages.size() <= 1);
  if (!gMessages.empty()) {
    FUZZ_CHECK(gMessages[0] == "Preset loader: Default bank error: not an fxp file" ||
               gMessages[0] == "Preset loader: Default bank error: wrong unique ID");
    // Nothing else runs here: the live bank is compared as it lies.
    FUZZ_CHECK(std::memcmp(effect.getPrograms(), gDefaults.data(), kBankSize) == 0);
  }
  FUZZ_CHECK(effect.getProgram() == 0);
  fuzzrig::checkParameters(effect);
  fuzzrig::checkNames(effect);

  effect.setSampleRate(static_cast<float>(fuzzrig::kSampleRate));
  effect.resume();
  fuzzrig::setTime(0, true, 0);
  fuzzrig::processBlock(effect, 4096, false);
  fuzzrig::processBlock(effect, 333, true);
  return 0;
}
