// The effect linked in directly: every message the default-bank loader shows is recorded through
// the message sink, damaged and truncated files leave every program as it was, and the engine
// values that parameters and programs drive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/platform/message_box.h"
#include "plugin/vstxsynth.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

using tm1test::Bytes;

std::vector<std::string> gMessages;
void recordMessage(const char* caption, const char* text) {
  gMessages.push_back(std::string(caption) + ": " + text);
}

VstTimeInfo gTime;  // a playing host at 120 BPM, for the tests that process

VstIntPtr testHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&gTime);
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The engine values that the parameter side writes.
const EngineTargets& targets(VstXSynth& e) { return e.gateEngine().targets; }
EngineSnapshot engineState(VstXSynth& e) { return e.gateEngine().snapshot(); }

// One frame processed at song position ppq: the audio side takes up what is pending (a pattern
// change decided by the snap mode, a swing change at its boundary).
void processFrameAt(VstXSynth& e, double ppq) {
  gTime = VstTimeInfo{};
  gTime.tempo = 120;
  gTime.ppqPos = ppq;
  gTime.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  float in = 0, out = 0;
  float* inputs[2] = {&in, &in};
  float* outputs[2] = {&out, &out};
  e.processReplacing(inputs, outputs, 1);
}

class Linked : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages.clear();
    previousSink = setMessageSink(&recordMessage);
  }
  void TearDown() override { setMessageSink(previousSink); }
  std::unique_ptr<VstXSynth> create() { return std::make_unique<VstXSynth>(&testHost); }
  static Bytes bankOf(VstXSynth& effect) {
    void* data = nullptr;
    VstInt32 size = effect.getChunk(&data, false);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
  }

  tm1test::TempDataFolder data;
  MessageSink previousSink = nullptr;
};

Bytes truncated(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes withWord(Bytes bytes, size_t offset, uint32_t value) {
  tm1test::putWord(bytes, offset, value);
  return bytes;
}

const char kNotABank[] = "Preset loader: Default bank error: not an fxp file";
const char kWrongId[] = "Preset loader: Default bank error: wrong unique ID";

// Files that must leave the default programs untouched, and the message each one gives.
TEST_F(Linked, RefusedFilesKeepTheDefaultsAndSayWhy) {
  Bytes reference = bankOf(*create());  // no file yet
  ASSERT_TRUE(gMessages.empty());

  const Bytes fullChunk = tm1test::chunkBank(reference.data(), reference.size());
  const Bytes smallChunk = tm1test::chunkBank(reference.data(), 1000);
  const std::vector<std::vector<float>> sixteen(16, std::vector<float>(8, 0.1f));
  const Bytes params = tm1test::parameterBank(sixteen);
  const size_t programSize = 56 + 4 * 8;
  const struct {
    const char* what;
    Bytes file;
    const char* message;  // null: no message
  } cases[] = {
      {"empty file", Bytes(), kNotABank},
      {"shorter than the header", truncated(params, 155), kNotABank},
      {"wrong chunk magic", withWord(params, 0, vstFourCC('C', 'c', 'n', 'X')), kNotABank},
      {"single program kind", withWord(params, 8, fxbank::kProgramMagic), kNotABank},
      {"chunk program kind", withWord(params, 8, fxbank::kChunkProgramMagic), kNotABank},
      {"other effect", withWord(params, 16, vstFourCC('q', 't', 'm', '2')), kWrongId},
      {"other effect, chunk kind", withWord(fullChunk, 16, 0), kWrongId},
      {"chunk of another size", smallChunk, nullptr},
      {"chunk cut short", truncated(fullChunk, fullChunk.size() - 1), kNotABank},
      {"chunk without its size field", truncated(fullChunk, 158), kNotABank},
      {"chunk size beyond any file", withWord(fullChunk, 156, 0xFFFFFFF0u), kNotABank},
      {"programs cut inside the last values",
       truncated(params, 156 + 16 * programSize - 1), kNotABank},
      {"programs cut inside a program header",
       truncated(params, 156 + 15 * programSize + 20), kNotABank},
      {"more programs than the file holds", withWord(params, 24, 17), kNotABank},
      {"a parameter count beyond the file", withWord(params, 156 + 3 * programSize + 24,
                                                     0x7FFFFFFFu), kNotABank},
      {"a negative parameter count", withWord(params, 156 + 15 * programSize + 24,
                                              0xFFFFFFFFu), nullptr},
      {"a negative program count", withWord(params, 24, 0x80000000u), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    data.writeBank(c.file);
    gMessages.clear();
    std::unique_ptr<VstXSynth> effect = create();
    if (c.message)
      EXPECT_EQ(gMessages, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(gMessages.empty()) << gMessages.front();
    Bytes bank = bankOf(*effect);
    if (std::string(c.what) == "a negative parameter count") {
      // Fifteen programs were whole and applied; the last one carried no values.
      EXPECT_EQ(bank.size(), reference.size());
      EXPECT_EQ(tm1test::programIn(bank, 14).values[1], 0.1f);
      EXPECT_EQ(tm1test::programIn(bank, 15).values[1], 0.75f);
    } else {
      EXPECT_EQ(bank, reference);
    }
  }
}

// A folder named default.fxb is not a regular file: refused as not a bank.
TEST_F(Linked, AFolderInPlaceOfTheFileIsRefused) {
  std::filesystem::create_directory(data.bankPath());
  Bytes bank = bankOf(*create());
  EXPECT_EQ(gMessages, std::vector<std::string>{kNotABank});
  EXPECT_EQ(tm1test::programIn(bank, 0).values[1], 0.75f);
}

TEST_F(Linked, ExtraProgramsLandInTheLastAndExtraValuesAreIgnored) {
  std::vector<std::vector<float>> values(18, std::vector<float>(10, 0.0f));
  for (int p = 0; p < 18; ++p)
    for (int i = 0; i < 10; ++i) values[p][i] = (p + 1) / 32.0f;
  data.writeBank(tm1test::parameterBank(values));
  std::unique_ptr<VstXSynth> effect = create();
  EXPECT_TRUE(gMessages.empty());
  Bytes bank = bankOf(*effect);
  for (int p = 0; p < 16; ++p) {
    float expected = (p == 15 ? 18 : p + 1) / 32.0f;  // the last program in the file wins
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tm1test::programIn(bank, p).values[i], expected);
  }
  EXPECT_EQ(effect->getProgram(), 0);
}

TEST_F(Linked, ParametersDriveTheEngineValues) {
  std::unique_ptr<VstXSynth> effect = create();
  VstXSynth& e = *effect;
  // Construction leaves no swing change pending.
  EXPECT_FALSE(targets(e).swingPending.load());
  EXPECT_EQ(e.gateEngine().patterns(), e.getPrograms()[0].patterns);
  EXPECT_EQ(targets(e).mixTarget.load(), 0.75f);
  EXPECT_EQ(targets(e).dryTarget.load(), 0.5f);
  EXPECT_EQ(targets(e).wetTarget.load(), 1.0f);
  EXPECT_EQ(targets(e).swingUnitTicks.load(), 144);

  processFrameAt(e, 0);
  e.setParameter(kPattern, 0.03f);
  EXPECT_EQ(targets(e).requestedPattern.load(), 0);
  EXPECT_TRUE(targets(e).changePending.load());
  e.setParameter(kPattern, 4 * 0.06666667f);  // a note-on 40
  EXPECT_EQ(targets(e).requestedPattern.load(), 4);
  e.setParameter(kPattern, 1.0f);
  EXPECT_EQ(targets(e).requestedPattern.load(), 15);
  EXPECT_FALSE(targets(e).swingPending.load());

  e.setParameter(kSwingAmt, 1.0f);
  EXPECT_FLOAT_EQ(targets(e).swingAmount.load(), 0.9f);
  EXPECT_TRUE(targets(e).swingPending.load());
  processFrameAt(e, 0);
  e.setParameter(kSwingUnit, 0.5f);
  EXPECT_EQ(targets(e).swingUnitTicks.load(), 72);
  EXPECT_TRUE(targets(e).swingPending.load());
  EXPECT_FALSE(targets(e).changePending.load());

  e.setParameter(kDryWet, 0.2f);
  e.setParameter(kDryLvl, 0.1f);
  e.setParameter(kWetLvl, 0.4f);
  EXPECT_EQ(targets(e).mixTarget.load(), 0.2f);
  EXPECT_EQ(targets(e).dryTarget.load(), 0.2f);
  EXPECT_EQ(targets(e).wetTarget.load(), 0.8f);

  // Snap and transport are only stored.
  processFrameAt(e, 0);
  e.setParameter(kPtnChangeSnap, 1.0f);
  e.setParameter(kTransport, 0.0f);
  EXPECT_FALSE(targets(e).changePending.load());
  EXPECT_FALSE(targets(e).swingPending.load());

  // Selecting a program reloads every engine value from it.
  e.setProgram(3);
  e.setParameter(kPattern, 2 * 0.06666667f);
  e.setProgram(1);
  processFrameAt(e, 0);
  // A chain running from pattern F and a change waiting for the next quarter (snap Quarter,
  // asked for in a quarter's second half).
  e.setParameter(kPattern, 5 * 0.06666667f);
  processFrameAt(e, 0);
  ASSERT_EQ(engineState(e).chainStart, 5);
  e.setParameter(kPtnChangeSnap, 2.0f / 3.0f);
  processFrameAt(e, 0.75);
  e.setParameter(kPattern, 1 * 0.06666667f);
  processFrameAt(e, 0.75);
  ASSERT_TRUE(engineState(e).waitingForSwitch);
  e.setProgram(3);
  EXPECT_EQ(targets(e).requestedPattern.load(), 2);
  EXPECT_EQ(e.gateEngine().patterns(), e.getPrograms()[3].patterns);
  EXPECT_TRUE(targets(e).changePending.load());
  EXPECT_TRUE(targets(e).swingPending.load());
  EXPECT_EQ(engineState(e).chainStart, 0);
  EXPECT_FALSE(engineState(e).waitingForSwitch);
  EXPECT_EQ(targets(e).mixTarget.load(), 0.75f);
  EXPECT_EQ(targets(e).swingUnitTicks.load(), 144);
}

}  // namespace
