// Tidemill1.lv2 as an LV2 host loads it: found by URI in the build's bundle folder, run with
// positions and notes at frame offsets, compared with the VST 2 module run through the offline
// host's library on the same blocks; its state saved and restored into a new instance; its
// presets; and its UI refused to a host without instance access.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <lv2/instance-access/instance-access.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>

#include "formats/lv2/port_values.h"
#include "formats/lv2/song_clock.h"
#include "host/platform/dynamic_library.h"
#include "plugin/program_record.h"
#include "tests/common/test_platform.h"
#include "tests/lv2/lv2_test_host.h"
#include "tools/host/fx_bank_file.h"
#include "tools/host/plugin_host.h"

namespace {

constexpr double kRate = 48000;
constexpr uint32_t kBlock = 512;
constexpr int kBlocks = 420;

std::string buildDir() {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return dir ? dir : ".";
}
std::string bundleFolder() { return buildDir() + "/lv2"; }

// A control port set at the start of a block: the port's value and the effect's value it means.
struct ControlChange {
  int block;
  int parameter;
  float portValue;
  float effectValue;
};

// What the song does: positions (absolute frames), notes, control changes.
struct Script {
  std::vector<PositionEvent> positions;
  std::vector<MidiNote> notes;
  std::vector<ControlChange> controls;
};

// Playing from bar 0 at 120 BPM; a note picks pattern F in the middle of a block; the wet level
// changes; a jump to bar 5 in the middle of a block; a tempo change to 90; the transport stops
// (the gate runs on, Transport being Play) and a note picks A; then Transport goes to Stop.
Script songScript() {
  Script s;
  s.positions = {{0, 0, 0.0f, 120.0f, 1.0f},
                 {120200, 5, 2.0f, 120.0f, 1.0f},
                 {132200, 5, 2.5f, 90.0f, 1.0f},
                 {180000, 5, 3.99375f, 90.0f, 0.0f}};
  s.notes = {{30000, 0x90, 41, 100}, {33000, 0x80, 41, 0}, {190000, 0x90, 36, 90}};
  s.controls = {{100, kWetLvl, 1.5f, 0.75f}, {380, kTransport, 0.0f, 0.0f}};
  return s;
}

struct Stereo {
  std::vector<float> left, right;
};

Stereo testInput() {
  Stereo in;
  const size_t frames = static_cast<size_t>(kBlocks) * kBlock;
  in.left.resize(frames);
  in.right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    in.left[i] = 0.5f * static_cast<float>(std::sin(i * 0.0288));
    in.right[i] = 0.4f * static_cast<float>(std::sin(i * 0.0431 + 1.0));
  }
  return in;
}

Stereo renderLv2(Lv2Instance& plugin, const Script& script) {
  const Stereo in = testInput();
  Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  plugin.activate();
  for (int b = 0; b < kBlocks; ++b) {
    const uint32_t start = b * kBlock;
    for (const ControlChange& c : script.controls)
      if (c.block == b) plugin.controls[lv2ports::kFirstControl + c.parameter] = c.portValue;
    std::vector<PositionEvent> positions;
    for (PositionEvent p : script.positions)
      if (p.frame >= start && p.frame < start + kBlock) positions.push_back({p.frame - start, p.bar, p.barBeat, p.beatsPerMinute, p.speed});
    std::vector<MidiNote> notes;
    for (MidiNote n : script.notes)
      if (n.frame >= start && n.frame < start + kBlock) notes.push_back({n.frame - start, n.status, n.note, n.velocity});
    plugin.run(&in.left[start], &in.right[start], &out.left[start], &out.right[start], kBlock,
               positions, notes);
  }
  return out;
}

// The same script through the VST 2 module: each block split where a position event lies, the
// host's time for each part the song position as a host that follows the events computes it.
Stereo renderVst(PluginHost& host, const Script& script) {
  const Stereo in = testInput();
  Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  host.dispatch(effMainsChanged, 0, 1);
  double base = 0, tempo = 120, speed = 0;
  int64_t since = 0;
  auto segment = [&](uint32_t from, uint32_t to) {
    std::vector<VstMidiEvent> events;
    for (const MidiNote& n : script.notes)
      if (n.frame >= from && n.frame < to) {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.deltaFrames = static_cast<VstInt32>(n.frame - from);
        e.midiData[0] = static_cast<char>(n.status);
        e.midiData[1] = static_cast<char>(n.note);
        e.midiData[2] = static_cast<char>(n.velocity);
        events.push_back(e);
      }
    std::vector<VstEvent*> pointers;
    for (VstMidiEvent& e : events) pointers.push_back(reinterpret_cast<VstEvent*>(&e));
    host.sendEvents(pointers);
    host.timeInfo = VstTimeInfo{};
    host.timeInfo.ppqPos = base + static_cast<double>(since) * (tempo / (60.0 * kRate)) * speed;
    host.timeInfo.tempo = speed > 0 ? tempo * speed : tempo;
    host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid | (speed != 0 ? kVstTransportPlaying : 0);
    float* inputs[2] = {const_cast<float*>(&in.left[from]), const_cast<float*>(&in.right[from])};
    float* outputs[2] = {&out.left[from], &out.right[from]};
    host.processReplacing(inputs, outputs, static_cast<VstInt32>(to - from));
    since += to - from;
  };
  for (int b = 0; b < kBlocks; ++b) {
    const uint32_t start = b * kBlock;
    for (const ControlChange& c : script.controls)
      if (c.block == b) host.setParameter(c.parameter, c.effectValue);
    uint32_t done = start;
    for (const PositionEvent& p : script.positions) {
      if (p.frame < start || p.frame >= start + kBlock) continue;
      if (p.frame > done) segment(done, p.frame);
      done = p.frame;
      base = p.bar * 4.0 + static_cast<double>(p.barBeat);
      since = 0;
      tempo = p.beatsPerMinute;
      speed = p.speed;
    }
    if (done < start + kBlock) segment(done, start + kBlock);
  }
  return out;
}

float maxDifference(const Stereo& a, const Stereo& b) {
  float worst = 0;
  for (size_t i = 0; i < a.left.size(); ++i)
    worst = std::max({worst, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
  return worst;
}

// The output's peak in each eighth note of the first bar at 120 BPM (12000 frames each).
std::vector<float> eighthPeaks(const Stereo& s) {
  std::vector<float> peaks;
  for (size_t e = 0; e < 8; ++e) {
    float peak = 0;
    for (size_t i = e * 12000; i < (e + 1) * 12000; ++i) peak = std::max(peak, std::fabs(s.left[i]));
    peaks.push_back(peak);
  }
  return peaks;
}

fxbank::BankFile shippedBank() {
  fxbank::BankFile bank;
  std::string error;
  EXPECT_TRUE(fxbank::readBankFile(buildDir() + "/TM1/Presets/default.fxb", bank, error)) << error;
  return bank;
}

// The shipped bank with program 3 drawn over: fully wet, pattern A open for the first half of
// each eighth and at 0.3 for the second, pattern F in triplet steps open for a third of each,
// changes snapping to the quarter.
std::vector<unsigned char> drawnBank() {
  std::vector<unsigned char> bytes = shippedBank().chunk;
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kBankSize));
  bytes.resize(kBankSize);
  auto* programs = reinterpret_cast<ProgramRecord*>(bytes.data());
  ProgramRecord& p = programs[2];
  p.values[kDryWet] = 1.0f;
  p.values[kPtnChangeSnap] = 2.0f / 3.0f;
  PatternRecord& a = p.patterns[0];
  a.stepKind = 0;
  a.stepCount = 8;
  for (int t = 0; t < kLaneTicks; ++t) a.lanes[0][t] = t % 72 < 36 ? 1.0f : 0.3f;
  PatternRecord& f = p.patterns[5];
  f.stepKind = 1;
  f.stepCount = 12;
  for (int t = 0; t < kLaneTicks; ++t) f.lanes[0][t] = t % 48 < 16 ? 1.0f : 0.0f;
  return bytes;
}

struct StateSource {
  const std::vector<unsigned char>* bank;
  int32_t program;
  LV2_URID bankKey, programKey, chunkType, intType;
};

const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) {
  auto* s = static_cast<const StateSource*>(handle);
  *flags = LV2_STATE_IS_POD;
  if (key == s->bankKey) {
    *size = s->bank->size();
    *type = s->chunkType;
    return s->bank->data();
  }
  if (key == s->programKey) {
    *size = sizeof s->program;
    *type = s->intType;
    return &s->program;
  }
  return nullptr;
}

// Restores a bank and program through the state interface, and sets the ports to the program's
// values, as a host restoring a session does.
void restoreBank(Lv2Instance& plugin, const std::vector<unsigned char>& bank, int program) {
  UridMap& ids = plugin.world.urids;
  StateSource source{&bank, program, ids.id("urn:vantrel:tidemill1#bank"),
                     ids.id("urn:vantrel:tidemill1#program"), ids.id(LV2_ATOM__Chunk),
                     ids.id(LV2_ATOM__Int)};
  const LV2_State_Interface* state = plugin.stateInterface();
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->restore(plugin.instance->lv2_handle, retrieve, &source, 0, nullptr),
            LV2_STATE_SUCCESS);
  const auto* programs = reinterpret_cast<const ProgramRecord*>(bank.data());
  for (int i = 0; i < kNumParams; ++i)
    plugin.controls[lv2ports::kFirstControl + i] =
        lv2ports::portValue(i, programs[program].values[i]);
}

// Both formats find the shipped bank as the machine-wide default bank, so that both start from
// the same programs (the tests' copy of the VST 2 module has nothing beside it).
void useShippedBankForBoth() {
  // Made once per test program; removed when the program ends.
  static const struct DataFolder {
    std::filesystem::path path;
    ~DataFolder() {
      std::error_code error;
      std::filesystem::remove_all(path, error);
    }
  } folder{[] {
    const std::filesystem::path data = tm1test::makeTemporaryFolder("tm1-lv2-data");
    std::filesystem::create_directories(data / "Vantrel/TM1/Presets");
    std::filesystem::copy_file(buildDir() + "/TM1/Presets/default.fxb",
                               data / "Vantrel/TM1/Presets/default.fxb");
    std::filesystem::copy(buildDir() + "/Skins", data / "Vantrel/TM1/Skins",
                          std::filesystem::copy_options::recursive);
    return data;
  }()};
  tm1test::setEnvironment("XDG_DATA_DIRS", folder.path.string().c_str());
}

bool loadVst(PluginHost& host) {
  host.sampleRate = kRate;
  host.blockSize = kBlock;
  if (!host.load(tm1test::builtPluginPath())) return false;
  host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  host.dispatch(effSetBlockSize, 0, kBlock);
  return true;
}

class Lv2FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { useShippedBankForBoth(); }
  Lv2World world{bundleFolder()};
};

// Found by its URI; its ports in order; with no machine-wide data folder, the bank it starts
// with is the one inside the bundle, and the ports' defaults are that bank's program 1.
TEST_F(Lv2FormatTest, FoundByUriWithItsPortsAndTheBundlesBank) {
  ASSERT_NE(world.plugin, nullptr) << "urn:vantrel:tidemill1 not found in " << bundleFolder();
  tm1test::useNoDefaultBank();
  Lv2Instance plugin(world, kRate);
  ASSERT_TRUE(plugin.ok());
  const std::vector<std::string> expected = {"in_l",      "in_r",         "out_l",        "out_r",
                                             "midi_in",   "time",         "pattern",      "dry_wet",
                                             "swing_amount", "swing_unit", "change_snap", "dry_level",
                                             "wet_level", "transport"};
  EXPECT_EQ(plugin.symbols, expected);
  // The defaults are program 1 of the shipped bank, as a new VST 2 instance plays it.
  const fxbank::BankFile bank = shippedBank();
  ASSERT_EQ(bank.chunk.size(), static_cast<size_t>(kBankSize));
  const auto* programs = reinterpret_cast<const ProgramRecord*>(bank.chunk.data());
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(plugin.controls[lv2ports::kFirstControl + i],
              lv2ports::portValue(i, programs[0].values[i]))
        << plugin.symbols[lv2ports::kFirstControl + i];

  struct Saved {
    LV2_URID bankKey;
    std::vector<unsigned char> bank;
    int32_t program = -1;
    LV2_URID programKey;
  } saved{world.urids.id("urn:vantrel:tidemill1#bank"), {}, -1,
          world.urids.id("urn:vantrel:tidemill1#program")};
  auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                  uint32_t, uint32_t) -> LV2_State_Status {
    auto* s = static_cast<Saved*>(handle);
    const auto* bytes = static_cast<const unsigned char*>(value);
    if (key == s->bankKey) s->bank.assign(bytes, bytes + size);
    if (key == s->programKey && size == sizeof s->program) std::memcpy(&s->program, value, size);
    return LV2_STATE_SUCCESS;
  };
  ASSERT_EQ(plugin.stateInterface()->save(plugin.instance->lv2_handle, store, &saved, 0, nullptr),
            LV2_STATE_SUCCESS);
  EXPECT_TRUE(saved.bank == bank.chunk);
  EXPECT_EQ(saved.program, 0);
}

// The drawn bank through both formats; the state saved from the LV2 instance, through its text
// form, into a new instance plays the same.
TEST_F(Lv2FormatTest, RendersAsTheVst2ModuleAndKeepsItsState) {
  ASSERT_NE(world.plugin, nullptr);
  const std::vector<unsigned char> bank = drawnBank();
  const Script script = songScript();

  Lv2Instance first(world, kRate);
  ASSERT_TRUE(first.ok());
  restoreBank(first, bank, 2);

  // Saved before it plays, through the text a host writes into its session.
  UridMap& ids = world.urids;
  auto getValue = [](const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void* {
    auto* plugin = static_cast<Lv2Instance*>(data);
    *size = sizeof(float);
    *type = plugin->world.urids.id(LV2_ATOM__Float);
    return &plugin->control(symbol);
  };
  LilvState* saved = lilv_state_new_from_instance(world.plugin, first.instance, &ids.map, nullptr,
                                                  nullptr, nullptr, nullptr, getValue, &first,
                                                  0, nullptr);
  ASSERT_NE(saved, nullptr);
  char* text = lilv_state_to_string(world.world, &ids.map, &ids.unmap, saved,
                                    "urn:vantrel:tidemill1:test-state", nullptr);
  lilv_state_free(saved);
  ASSERT_NE(text, nullptr);
  LilvState* loaded = lilv_state_new_from_string(world.world, &ids.map, text);
  lilv_free(text);
  ASSERT_NE(loaded, nullptr);

  const Stereo lv2 = renderLv2(first, script);

  PluginHost host;
  ASSERT_TRUE(loadVst(host)) << host.error();
  ASSERT_EQ(host.dispatch(effSetChunk, 0, kBankSize, const_cast<unsigned char*>(bank.data())), 1);
  host.dispatch(effSetProgram, 0, 2);
  const Stereo vst = renderVst(host, script);
  EXPECT_LE(maxDifference(lv2, vst), 1e-6f);

  // The drawn pattern plays: the first bar's eighths open and close.
  const std::vector<float> peaks = eighthPeaks(lv2);
  EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.45f);

  Lv2Instance second(world, kRate);
  ASSERT_TRUE(second.ok());
  auto setValue = [](const char* symbol, void* data, const void* value, uint32_t size,
                     uint32_t type) {
    auto* plugin = static_cast<Lv2Instance*>(data);
    if (size == sizeof(float)) std::memcpy(&plugin->control(symbol), value, sizeof(float));
  };
  lilv_state_restore(loaded, second.instance, setValue, &second, 0, nullptr);
  lilv_state_free(loaded);
  const Stereo restored = renderLv2(second, script);
  EXPECT_EQ(maxDifference(lv2, restored), 0.0f);

  // A new instance without that state plays something else.
  Lv2Instance fresh(world, kRate);
  ASSERT_TRUE(fresh.ok());
  EXPECT_GT(maxDifference(lv2, renderLv2(fresh, script)), 0.01f);
}

// Ardour 7 sends a position at the start of every block while it rolls, its beat in the bar
// rounded down to its tick (1/1920 beat, up to 12 frames early at 120 BPM): the gate keeps its
// own time through those positions, playing as from one position, on the eighth grid of the
// host's beat (the drawn pattern A: open for the first sixteenth of each eighth, 0.3 after).
TEST_F(Lv2FormatTest, PositionsEveryBlockInHostTicksPlayOnTheGrid) {
  ASSERT_NE(world.plugin, nullptr);
  const std::vector<unsigned char> bank = drawnBank();
  Script once, everyBlock;
  once.positions = {{0, 0, 0.0f, 120.0f, 1.0f}};
  for (int b = 0; b < kBlocks; ++b) {
    const double beats = b * kBlock * 120.0 / (60.0 * kRate);
    const double ticks = std::floor((beats - 4.0 * std::floor(beats / 4.0)) * 1920.0);
    everyBlock.positions.push_back({static_cast<uint32_t>(b * kBlock),
                                    static_cast<int64_t>(beats / 4.0),
                                    static_cast<float>(ticks / 1920.0), 120.0f, 1.0f});
  }
  Lv2Instance a(world, kRate), b(world, kRate);
  ASSERT_TRUE(a.ok() && b.ok());
  restoreBank(a, bank, 2);
  restoreBank(b, bank, 2);
  const Stereo fromOne = renderLv2(a, once);
  const Stereo followed = renderLv2(b, everyBlock);
  EXPECT_LE(maxDifference(fromOne, followed), 1e-6f);

  // Levels per sixteenth (6000 frames) after the first eighth: the open ones near the input's
  // level, the others near 0.3 of it.
  const Stereo in = testInput();
  for (size_t n = 2; n < 30; ++n) {
    double out = 0, input = 0;
    for (size_t i = n * 6000 + 600; i < (n + 1) * 6000; ++i) {
      out += followed.left[i] * followed.left[i];
      input += in.left[i] * in.left[i];
    }
    const double gain = std::sqrt(out / input);
    EXPECT_NEAR(gain, n % 2 == 0 ? 1.0 : 0.3, 0.03) << "sixteenth " << n;
  }
}

// A host whose URIDs lie far apart (the position keys then are not looked up in one small
// table) plays the song exactly as one that numbers them one after the other.
TEST_F(Lv2FormatTest, UridsFarApartPlayTheSame) {
  ASSERT_NE(world.plugin, nullptr);
  Lv2World spread(bundleFolder(), 1000);
  ASSERT_NE(spread.plugin, nullptr);
  const std::vector<unsigned char> bank = drawnBank();
  const Script script = songScript();
  Lv2Instance near(world, kRate), far(spread, kRate);
  ASSERT_TRUE(near.ok() && far.ok());
  restoreBank(near, bank, 2);
  restoreBank(far, bank, 2);
  EXPECT_EQ(maxDifference(renderLv2(near, script), renderLv2(far, script)), 0.0f);
}

// A position event whose size runs past the end of its sequence is not read (the sequence ends
// there); a good event before it still is, and the block plays.
TEST_F(Lv2FormatTest, AnEventRunningPastItsSequenceIsNotRead) {
  ASSERT_NE(world.plugin, nullptr);
  Lv2Instance plugin(world, kRate);
  ASSERT_TRUE(plugin.ok());
  plugin.activate();
  UridMap& ids = world.urids;
  // Exactly as long as its header and one event header: the event claims 2 GB of object.
  for (const bool goodFirst : {false, true}) {
    const size_t goodBytes = goodFirst ? sizeof(LV2_Atom_Event) + 16 : 0;
    const size_t bytes = sizeof(LV2_Atom_Sequence) + goodBytes + sizeof(LV2_Atom_Event);
    std::unique_ptr<uint64_t[]> buffer(new uint64_t[bytes / 8]());
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.get());
    sequence->atom.type = ids.id(LV2_ATOM__Sequence);
    sequence->atom.size = static_cast<uint32_t>(bytes - sizeof(LV2_Atom));
    auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
    if (goodFirst) {  // an empty time:Position at frame 0
      event->body.type = ids.id(LV2_ATOM__Object);
      event->body.size = 8;
      reinterpret_cast<LV2_Atom_Object*>(&event->body)->body.otype = ids.id(LV2_TIME__Position);
      event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(event) + goodBytes);
    }
    event->time.frames = 8;
    event->body.type = ids.id(LV2_ATOM__Object);
    event->body.size = 0x7ffffff0;
    alignas(8) LV2_Atom_Sequence noMidi{{sizeof(LV2_Atom_Sequence_Body), ids.id(LV2_ATOM__Sequence)}, {0, 0}};
    std::vector<float> in(64, 0.5f), outL(64, NAN), outR(64, NAN);
    lilv_instance_connect_port(plugin.instance, plugin.port("in_l"), in.data());
    lilv_instance_connect_port(plugin.instance, plugin.port("in_r"), in.data());
    lilv_instance_connect_port(plugin.instance, plugin.port("out_l"), outL.data());
    lilv_instance_connect_port(plugin.instance, plugin.port("out_r"), outR.data());
    lilv_instance_connect_port(plugin.instance, plugin.port("midi_in"), &noMidi);
    lilv_instance_connect_port(plugin.instance, plugin.port("time"), sequence);
    lilv_instance_run(plugin.instance, 64);
    for (size_t i = 0; i < 64; ++i) ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]));
  }
}

// The clock's meter: a tempo counts the meter's beats, so after the beat unit changes the same
// tempo number is a new tempo; a repeated tempo and speed leave a playing clock where it is.
TEST(SongClockTest, TempoCountsTheMetersBeat) {
  using F = SongClock::Position;
  auto position = [](std::initializer_list<std::pair<F::Field, double>> fields) {
    F p;
    for (const auto& [field, value] : fields) {
      p.has |= 1u << field;
      p.value[field] = value;
    }
    return p;
  };
  SongClock clock(48000);
  EXPECT_TRUE(clock.apply(position({{F::kTempo, 90}, {F::kSpeed, 1}, {F::kBar, 0}})));
  clock.advance(48000);
  EXPECT_DOUBLE_EQ(clock.ppq(), 1.5);
  EXPECT_FALSE(clock.apply(position({{F::kTempo, 90}, {F::kSpeed, 1}})));
  EXPECT_DOUBLE_EQ(clock.ppq(), 1.5);
  EXPECT_TRUE(clock.apply(position({{F::kBeatUnit, 8}})));  // no tempo given: still 90 quarters
  EXPECT_DOUBLE_EQ(clock.tempo(), 90);
  EXPECT_TRUE(clock.apply(position({{F::kTempo, 90}})));  // 90 eighths
  EXPECT_DOUBLE_EQ(clock.tempo(), 45);
  EXPECT_TRUE(clock.apply(position({{F::kTempo, -1}, {F::kSpeed, NAN}, {F::kBeatUnit, 4}})));
  EXPECT_DOUBLE_EQ(clock.tempo(), 45);  // a bad tempo and speed are ignored
  EXPECT_TRUE(clock.playing());
}

// The sixteen programs of the shipped bank are the bundle's presets, by name; choosing one plays
// as the VST 2 module does with that program of the bank.
TEST_F(Lv2FormatTest, PresetsAreTheShippedPrograms) {
  ASSERT_NE(world.plugin, nullptr);
  const fxbank::BankFile bank = shippedBank();
  const auto* programs = reinterpret_cast<const ProgramRecord*>(bank.chunk.data());
  LilvNode* presetClass = lilv_new_uri(world.world, LV2_PRESETS__Preset);
  LilvNodes* presets = lilv_plugin_get_related(world.plugin, presetClass);
  lilv_node_free(presetClass);
  ASSERT_EQ(lilv_nodes_size(presets), 16u);
  LilvNode* label = lilv_new_uri(world.world, LILV_NS_RDFS "label");
  for (int p = 0; p < kNumPrograms; ++p) {
    const std::string uri = "urn:vantrel:tidemill1#preset" + std::to_string(p + 1);
    LilvNode* preset = lilv_new_uri(world.world, uri.c_str());
    ASSERT_TRUE(lilv_nodes_contains(presets, preset)) << uri;
    lilv_world_load_resource(world.world, preset);
    LilvNode* name = lilv_world_get(world.world, preset, label, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(lilv_node_as_string(name), programs[p].name);
    lilv_node_free(name);
    lilv_node_free(preset);
  }
  lilv_node_free(label);
  lilv_nodes_free(presets);

  const Script script = songScript();
  for (int program : {4, 9}) {
    SCOPED_TRACE(programs[program].name);
    const std::string uri = "urn:vantrel:tidemill1#preset" + std::to_string(program + 1);
    LilvNode* node = lilv_new_uri(world.world, uri.c_str());
    LilvState* state = lilv_state_new_from_world(world.world, &world.urids.map, node);
    lilv_node_free(node);
    ASSERT_NE(state, nullptr);
    Lv2Instance plugin(world, kRate);
    ASSERT_TRUE(plugin.ok());
    plugin.control("pattern") = 7;  // whatever the ports held, the preset sets them
    auto setValue = [](const char* symbol, void* data, const void* value, uint32_t size,
                       uint32_t type) {
      auto* p = static_cast<Lv2Instance*>(data);
      if (size == sizeof(float)) std::memcpy(&p->control(symbol), value, sizeof(float));
    };
    lilv_state_restore(state, plugin.instance, setValue, &plugin, 0, nullptr);
    lilv_state_free(state);
    const Stereo lv2 = renderLv2(plugin, script);

    PluginHost host;
    ASSERT_TRUE(loadVst(host)) << host.error();
    std::string error;
    ASSERT_TRUE(fxbank::applyBank(host, bank, error)) << error;
    host.dispatch(effSetProgram, 0, program);
    EXPECT_LE(maxDifference(lv2, renderVst(host, script)), 1e-6f);
  }
}

// A host that cannot give the UI the instance, or a window to embed into, gets no UI.
TEST(Lv2UiTest, RefusedWithoutInstanceAccessOrParent) {
  DynamicLibrary ui;
  ASSERT_TRUE(ui.open(bundleFolder() + "/Tidemill1.lv2/tidemill1_ui.so")) << ui.error();
  using Entry = const LV2UI_Descriptor* (*)(uint32_t);
  auto entry = reinterpret_cast<Entry>(ui.symbol("lv2ui_descriptor"));
  ASSERT_NE(entry, nullptr);
  const LV2UI_Descriptor* descriptor = entry(0);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_STREQ(descriptor->URI, "urn:vantrel:tidemill1#ui");
  EXPECT_EQ(entry(1), nullptr);

  int fakeInstance = 0;
  LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(0x1234)};
  LV2_Feature access{LV2_INSTANCE_ACCESS_URI, &fakeInstance};
  auto write = [](LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
  const LV2_Feature* parentOnly[] = {&parent, nullptr};
  const LV2_Feature* accessOnly[] = {&access, nullptr};
  for (const LV2_Feature* const* features : {parentOnly, accessOnly}) {
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(descriptor->instantiate(descriptor, "urn:vantrel:tidemill1",
                                      (bundleFolder() + "/Tidemill1.lv2/").c_str(), write,
                                      nullptr, &widget, features),
              nullptr);
  }
}

}  // namespace
