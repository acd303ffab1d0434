// The module's entry, identity and capabilities, as a host sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/platform/dynamic_library.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

using tm1test::modulePath;

// Loads the built module as a host would and checks what it reports about itself: its exported
// entry points, the fields of the AEffect record, and its answers to capability, pin and MIDI name
// queries. The Entry test opens the library directly with its own callbacks, because it also needs
// entry calls that return no effect. The other tests share a fixture that loads a new host for
// each test; a failed load in SetUp skips the test body, so the bodies can use the effect straight
// away.
class Identity : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.load(modulePath())) << host.error(); }
  // Declared before host, so it is constructed first and destroyed last.
  tm1test::TempDataFolder data;
  PluginHost host;
};

VstIntPtr hostVersion2400(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}
VstIntPtr hostVersion0(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

TEST(Entry, ExportsOnlyTheTwoEntriesAndBothCreateTheEffect) {
  tm1test::TempDataFolder data;
  DynamicLibrary library;
  ASSERT_TRUE(library.open(modulePath())) << library.error();
  using Entry = AEffect* (*)(audioMasterCallback);
  for (const char* name : {"main", "VSTPluginMain"}) {
    SCOPED_TRACE(name);
    Entry entry = reinterpret_cast<Entry>(library.symbol(name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(&hostVersion0), nullptr);  // a host without a version gets no effect
    EXPECT_EQ(entry(nullptr), nullptr);
    AEffect* effect = entry(&hostVersion2400);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    // In VST 2 effClose ends the effect's life, so the pointer is not used again; the next round
    // creates its own effect through the other name.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  }
  // The effect's own code stays hidden: neither the class nor the message call is visible.
  EXPECT_EQ(library.symbol("_ZN9VstXSynthD1Ev"), nullptr);
  // The mangled names encode the parameter types as well, here two const char pointers. Keep them
  // in step with the signatures, because a symbol that does not exist also comes back null.
  EXPECT_EQ(library.symbol("_Z11showMessagePKcS0_"), nullptr);
  EXPECT_EQ(library.symbol("_Z17setDefaultProgramR13ProgramRecord"), nullptr);
}

TEST_F(Identity, RecordAndStrings) {
  AEffect* e = host.effect();
  EXPECT_EQ(e->uniqueID, 0x71746d31);  // "qtm1", first character most significant
  EXPECT_EQ(e->numPrograms, 16);
  EXPECT_EQ(e->numParams, 8);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->version, 1);
  EXPECT_NE(e->processReplacing, nullptr);
  const VstInt32 on =
      effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanMono | effFlagsHasEditor;
  const VstInt32 off = effFlagsHasVu | effFlagsHasClip | effFlagsIsSynth;
  // Comparing the masked value with the whole mask requires all four bits, not just one; flags in
  // neither mask are left open.
  EXPECT_EQ(e->flags & on, on);
  EXPECT_EQ(e->flags & off, 0);

  EXPECT_EQ(host.getString(effGetEffectName), "Tidemill1");
  EXPECT_EQ(host.getString(effGetProductString), "Tidemill1");
  EXPECT_EQ(host.getString(effGetVendorString), "Vantrel - Ferro Quintal");
  EXPECT_EQ(host.dispatch(effGetVendorVersion), 1000);
  EXPECT_EQ(host.dispatch(effGetVstVersion), 2300);
  EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategUnknown);
  EXPECT_GE(host.idleRequests, 1);
}

TEST_F(Identity, CanDo) {
  const struct {
    const char* text;
    VstIntPtr answer;
  } cases[] = {
      {"receiveVstEvents", 1},  {"receiveVstMidiEvent", 1}, {"midiProgramNames", 1},
      {"receiveVstTimeInfo", -1}, {"sendVstEvents", -1},    {"receiveVstEvents ", -1},
      {"", -1},
  };
  // Matching is exact: a trailing space is enough to turn the 1 for receiveVstEvents into -1.
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.text);
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, text), c.answer) << '"' << c.text << '"';
  }
}

TEST_F(Identity, Pins) {
  for (int index = -1; index <= 2; ++index) {
    SCOPED_TRACE(index);
    VstPinProperties pin;
    // The filler keeps a flag or label that the effect failed to write from matching by chance.
    std::memset(&pin, 0x5a, sizeof pin);
    VstIntPtr answer = host.dispatch(effGetOutputProperties, index, 0, &pin);
    if (index == 0 || index == 1) {
      EXPECT_EQ(answer, 1);
      EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
      EXPECT_STREQ(pin.label, index == 0 ? "TM1L" : "TM1R");
    } else {
      EXPECT_EQ(answer, 0);
    }
    EXPECT_EQ(host.dispatch(effGetInputProperties, index, 0, &pin), 0);
  }
}

TEST_F(Identity, MidiProgramsAndKeys) {
  MidiProgramName record{};
  // The answer is a program count that depends on the channel: 1 on channel 9, 128 on the others
  // tried, and 0 once the program index leaves 0..127.
  const struct {
    VstInt32 channel, programIndex;
    VstIntPtr answer;
  } names[] = {{9, 0, 1}, {9, 127, 1}, {0, 0, 128}, {15, 64, 128}, {0, 128, 0}, {3, -1, 0}};
  for (const auto& c : names) {
    record.thisProgramIndex = c.programIndex;
    EXPECT_EQ(host.dispatch(effGetMidiProgramName, c.channel, 0, &record), c.answer)
        << c.channel << " " << c.programIndex;
    EXPECT_EQ(record.thisProgramIndex, c.programIndex);  // nothing is written
  }
  EXPECT_EQ(host.dispatch(effGetMidiProgramName, 0, 0, nullptr), 0);

  for (int channel = 0; channel < 16; ++channel) {
    // 99 is no channel number, so a record left unwritten fails the check below.
    record.thisProgramIndex = 99;
    EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, channel, 0, &record), channel);
    EXPECT_EQ(record.thisProgramIndex, channel);
  }
  EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, 16, 0, &record), -1);
  EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, -1, 0, &record), -1);
  EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, 0, 0, nullptr), -1);

  MidiKeyName key;
  std::memset(&key, 0x5a, sizeof key);
  // Set after the fill, which would otherwise overwrite the key number.
  key.thisKeyNumber = 40;
  EXPECT_EQ(host.dispatch(effGetMidiKeyName, 0, 0, &key), 0);
  EXPECT_EQ(key.keyName[0], 0);
  EXPECT_EQ(key.reserved, 0);
  EXPECT_EQ(key.flags, 0);
}

}  // namespace
