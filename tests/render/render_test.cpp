// tm1-render through its command line, as a person or a script runs it: against a recording test
// plug-in (which logs everything its host hands it), a third-party plug-in and, when built,
// Tidemill1 itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/base/fifo_guard.h"
#include "tests/render/render_test_support.h"
#include "tools/host/fx_bank_file.h"

namespace {


struct Event {
  long frame;  // rendered frame: block start + offset
  int status;
  int note;
  int velocity;
};

struct ProcessCall {
  int frames = 0;
  bool inPlace = false;
  double ppq = 0, tempo = 0, cycleStart = 0, cycleEnd = 0, samplePos = 0, barStart = 0;
  int flags = 0;
};

// What the recorder logged: every line, the processing calls in order and the MIDI events with
// the rendered frame they fall on.
struct RecorderLog {
  std::vector<std::string> lines;
  std::vector<ProcessCall> calls;
  std::vector<Event> events;

  bool has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  size_t indexOf(const std::string& line) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return i;
    return lines.size();
  }
};

RecorderLog parseLog(const std::string& text) {
  RecorderLog log;
  std::istringstream in(text);
  std::string line;
  long blockStart = 0;
  std::vector<Event> pending;
  while (std::getline(in, line)) {
    log.lines.push_back(line);
    ProcessCall call;
    int inPlace = 0;
    int delta, status, note, velocity;
    if (std::sscanf(line.c_str(), "process %d %d %lf %lf %d %lf %lf %lf %lf", &call.frames, &inPlace,
                    &call.ppq, &call.tempo, &call.flags, &call.cycleStart, &call.cycleEnd,
                    &call.samplePos, &call.barStart) == 9) {
      call.inPlace = inPlace != 0;
      for (Event& event : pending) {
        event.frame += blockStart;
        log.events.push_back(event);
      }
      pending.clear();
      log.calls.push_back(call);
      blockStart += call.frames;
    } else if (std::sscanf(line.c_str(), "event %d %x %d %d", &delta, &status, &note, &velocity) == 4) {
      pending.push_back({delta, status, note, velocity});
    }
  }
  return log;
}


// The display column of every parameter row in an --info listing, found from its header.
std::vector<std::string> displayColumn(const std::string& info) {
  std::vector<std::string> displays;
  std::istringstream in(info);
  std::string line;
  size_t displayAt = std::string::npos, labelAt = std::string::npos;
  while (std::getline(in, line)) {
    if (displayAt == std::string::npos) {
      if (line.find("  index  name") == 0) {
        displayAt = line.find("display");
        labelAt = line.find("label");
      }
      continue;
    }
    if (line.size() < displayAt || line.find("Program names:") == 0) break;
    std::string display = line.substr(displayAt, labelAt - displayAt);
    while (!display.empty() && display.back() == ' ') display.pop_back();
    displays.push_back(display);
  }
  return displays;
}


class RenderTest : public RenderRunTest {
 protected:
  // Runs the recorder with its log in the test folder and returns the parsed log.
  RecorderLog runRecorder(const std::vector<std::string>& args, RunResult* outcome = nullptr,
                          std::vector<std::string> env = {}) {
    std::vector<std::string> full = {"--plugin", kRecorder};
    full.insert(full.end(), args.begin(), args.end());
    env.push_back("TM1_RECORDER_LOG=" + path("recorder.log"));
    const RunResult result = run(full, env);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");  // no progress and no message when stderr is not a terminal
    if (outcome) *outcome = result;
    return parseLog(readFile(path("recorder.log")));
  }
};

constexpr double kQuarterPerFrame = 120.0 / (60.0 * 48000.0);  // 120 BPM at 48 kHz

// ---- Identity --------------------------------------------------------------------------------

TEST_F(RenderTest, InfoListsIdentityParametersAndPrograms) {
  RunResult result;
  runRecorder({"--program", "2", "--param", "0=0.25", "--param", "1=1", "--info"}, &result);
  const std::string& info = result.out;
  EXPECT_TRUE(contains(info, "Effect name:     Recorder\n")) << info;
  EXPECT_TRUE(contains(info, "Vendor:          Tidemill tests\n"));
  EXPECT_TRUE(contains(info, "Product:         Recorder test plug-in\n"));
  EXPECT_TRUE(contains(info, "Vendor version:  1234\n"));
  EXPECT_TRUE(contains(info, "Unique ID:       'Rcdr' (1382245490)\n"));
  EXPECT_TRUE(contains(info, "Inputs:          2\n"));
  EXPECT_TRUE(contains(info, "Outputs:         2\n"));
  EXPECT_TRUE(contains(info, "Flags:           replacing yes, program chunks yes, editor no\n"));
  EXPECT_TRUE(contains(info, "Programs:        3 (current 2)\n"));  // counted from 1
  EXPECT_TRUE(contains(info, "Parameters:      2\n"));
  EXPECT_TRUE(contains(info, "      0  Gain  0.250    x\n")) << info;
  EXPECT_TRUE(contains(info, "      1  Mode  Gate     \n")) << info;
  EXPECT_TRUE(contains(info, "Program names:\n      1  Alpha\n      2  Beta\n      3  Gamma\n"));
}

TEST_F(RenderTest, InfoOnAThirdPartyPlugin) {
  if (!fileExists(kZamComp)) GTEST_SKIP() << kZamComp << " is not installed (zam-plugins)";
  const RunResult result = run({"--plugin", kZamComp, "--info"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "Effect name:     ZamComp\n")) << result.out;
  EXPECT_TRUE(contains(result.out, "Parameters:      8\n"));
  EXPECT_EQ(displayColumn(result.out).size(), 8u);

  // It also processes: one output channel, as the plug-in declares.
  const RunResult rendered = run({"--plugin", kZamComp, "--signal", "tone", "--seconds", "0.1", "--out", path("zam.wav")});
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  const Audio audio = readAudio(path("zam.wav"));
  EXPECT_EQ(audio.channels, 1);
  EXPECT_EQ(audio.frames(), 4800);
}

TEST_F(RenderTest, InfoOnTidemill1) {
  const std::string plugin = buildDir() + "/tests/module/Tidemill1.so";
  if (buildDir().empty() || !fileExists(plugin)) GTEST_SKIP() << plugin << " is not built";
  const RunResult result = run({"--plugin", plugin, "--info"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "  Basic\n")) << result.out;
  const std::vector<std::string> expected = {"A", "25/75", "50.0%", "QUARTER", "OFF", "-6.02", "+0.00", "Play"};
  EXPECT_EQ(displayColumn(result.out), expected) << result.out;
}

TEST_F(RenderTest, BareFileNameLoadsTheFileInTheCurrentFolder) {
  // "plug.so" is the recorder in the current folder; a library of the same name on the loader's
  // search path is not what the user asked for and must not be loaded instead.
  std::filesystem::create_directory(path("work"));
  std::filesystem::create_directory(path("search"));
  std::filesystem::copy_file(kRecorder, path("work/plug.so"));
  std::filesystem::copy_file(kNoEntry, path("search/plug.so"));
  const RunResult result =
      run({"--plugin", "plug.so", "--info"}, {"LD_LIBRARY_PATH=" + path("search")}, nullptr, path("work").c_str());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "Effect name:     Recorder\n")) << result.out;
}

TEST_F(RenderTest, HelpListsTheOptions) {
  const RunResult result = run({"--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* option : {"--plugin", "--info", "--program", "--param", "--load-bank", "--save-bank", "--in",
                             "--signal", "--seconds", "--bars", "--out", "--rate", "--block", "--in-place",
                             "--tempo", "--start-ppq", "--stopped", "--loop", "--note", "--report"})
    EXPECT_TRUE(contains(result.out, std::string("  ") + option + " ")) << option;
}

// ---- Errors ----------------------------------------------------------------------------------

TEST_F(RenderTest, ErrorsGiveOneLineAndAFailingStatus) {
  // Banks to refuse: cut inside the header, a chunk cut short, another plug-in's bank, and a
  // chunk bank for the recorder without chunks.
  fxbank::BankFile bank;
  bank.kind = fxbank::kChunkBankMagic;
  bank.effectId = vstFourCC('R', 'c', 'd', 'r');
  bank.chunk.assign(104, 0);
  std::string error;
  ASSERT_TRUE(fxbank::writeBankFile(path("good.fxb"), bank, error));
  const std::string image = readFile(path("good.fxb"));
  std::ofstream(path("header.fxb"), std::ios::binary) << image.substr(0, 100);
  std::ofstream(path("chunk.fxb"), std::ios::binary) << image.substr(0, 200);
  bank.effectId = vstFourCC('O', 't', 'h', 'r');
  ASSERT_TRUE(fxbank::writeBankFile(path("other.fxb"), bank, error));
  bank.effectId = vstFourCC('R', 'c', 'd', 'r');
  bank.chunk.assign(50, 0);  // a size the recorder refuses
  ASSERT_TRUE(fxbank::writeBankFile(path("refused.fxb"), bank, error));
  // FIFOs where a bank or an input is expected: refused without waiting for a writer.
  ASSERT_TRUE(makeFifo(path("fifo.fxb")));
  ASSERT_TRUE(makeFifo(path("fifo.wav")));

  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* message;
  };
  const Case cases[] = {
      {{"--plugin", path("missing.so"), "--info"}, {}, "does not exist"},
      {{"--plugin", kNoEntry, "--info"}, {}, "no VST entry point"},
      {{"--plugin", kRecorder, "--info"}, {"TM1_RECORDER_NULL=1"}, "returned no effect"},
      {{"--plugin", kRecorder, "--load-bank", path("missing.fxb"), "--info"}, {}, "cannot open bank"},
      {{"--plugin", kRecorder, "--load-bank", path("header.fxb"), "--info"}, {}, "shorter than the bank header"},
      {{"--plugin", kRecorder, "--load-bank", path("chunk.fxb"), "--info"}, {}, "its chunk claims 104 bytes"},
      {{"--plugin", kRecorder, "--load-bank", path("other.fxb"), "--info"}, {}, "belongs to the plug-in 'Othr'"},
      {{"--plugin", kRecorder, "--load-bank", path("good.fxb")}, {"TM1_RECORDER_NO_CHUNKS=1"}, "does not take program chunks"},
      {{"--plugin", kRecorder, "--param", "2=0.5", "--info"}, {}, "the plug-in has 2 parameters"},
      {{"--plugin", kRecorder, "--load-bank", path("refused.fxb")}, {}, "the plug-in refused the bank's chunk of 50 bytes"},
      {{"--plugin", kRecorder, "--load-bank", path("fifo.fxb")}, {}, "is not a regular file"},
      {{"--plugin", kRecorder, "--in", path("fifo.wav"), "--report"}, {}, "is not a regular file"},
      {{"--plugin", kRecorder, "--tempo", "1e-300", "--signal", "dc", "--out", path("y.wav")}, {}, "more than 2^34 frames"},
      {{"--plugin", kRecorder, "--bars", "1", "--tempo", "1e-300", "--out", path("y.wav")}, {}, "more than 2^34 frames"},
      {{"--plugin", kRecorder, "--seconds", "0", "--signal", "dc", "--out", path("y.wav")}, {}, "gives no frame"},
      {{"--plugin", kRecorder, "--program", "4", "--info"}, {}, "no such program; the plug-in has 3 programs, numbered 1 to 3"},
      {{"--plugin", kRecorder, "--program", "0", "--info"}, {}, "numbered 1 to 3 (see --info), or give a program's name"},
      {{"--plugin", kRecorder, "--program", "Delta", "--info"}, {}, "--program Delta: no program of that name"},
      {{"--plugin", kRecorder, "--param", "0=1.5"}, {}, "not INDEX=VALUE"},
      {{"--plugin", kRecorder, "--loop", "2:1", "--out", path("x.wav")}, {}, "not A:B"},
      {{"--plugin", kRecorder, "--signal", "dc", "--out", path("x.mp3")}, {}, "cannot tell the format"},
      {{"--plugin", kRecorder, "--frobnicate"}, {}, "unknown option"},
      {{"--info"}, {}, "no plug-in given"},
  };
  for (const Case& c : cases) {
    const RunResult result = run(c.args, c.env);
    SCOPED_TRACE(c.message);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("tm1-render: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(contains(result.err, c.message)) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(path("y.wav")));  // a length refused writes no file
}

// ---- Banks -----------------------------------------------------------------------------------

TEST_F(RenderTest, ChunkBankRoundTrip) {
  runRecorder({"--program", "Gamma", "--param", "0=0.125", "--param", "1=0.75", "--save-bank", path("a.fxb")});
  fxbank::BankFile saved;
  std::string error;
  ASSERT_TRUE(fxbank::readBankFile(path("a.fxb"), saved, error)) << error;
  EXPECT_EQ(saved.kind, fxbank::kChunkBankMagic);
  EXPECT_EQ(saved.effectId, vstFourCC('R', 'c', 'd', 'r'));
  EXPECT_EQ(saved.effectVersion, 7);
  EXPECT_EQ(saved.numPrograms, 3);
  EXPECT_EQ(saved.chunk.size(), 104u);

  // A fresh instance takes the chunk (a bank, not a preset) and gives back the same state.
  RunResult result;
  const RecorderLog log = runRecorder({"--load-bank", path("a.fxb"), "--info", "--save-bank", path("b.fxb")}, &result);
  EXPECT_TRUE(log.has("setchunk 104 0"));
  EXPECT_TRUE(contains(result.out, "Programs:        3 (current 3)\n")) << result.out;
  EXPECT_EQ(displayColumn(result.out), (std::vector<std::string>{"0.125", "Gate"}));
  EXPECT_EQ(readFile(path("a.fxb")), readFile(path("b.fxb")));
}

TEST_F(RenderTest, ProgramBankRoundTripGoesProgramByProgram) {
  const std::vector<std::string> noChunks = {"TM1_RECORDER_NO_CHUNKS=1"};
  RunResult result;
  runRecorder({"--program", "2", "--param", "0=0.25", "--param", "1=1", "--save-bank", path("a.fxb")}, &result,
              noChunks);
  fxbank::BankFile saved;
  std::string error;
  ASSERT_TRUE(fxbank::readBankFile(path("a.fxb"), saved, error)) << error;
  ASSERT_EQ(saved.kind, fxbank::kBankMagic);
  ASSERT_EQ(saved.programs.size(), 3u);
  EXPECT_EQ(saved.programs[0].name, "Alpha");
  EXPECT_EQ(saved.programs[1].values, (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(saved.programs[2].values, (std::vector<float>{0.5f, 0.0f}));

  // Renamed, loaded into a fresh instance: each program is selected and given its name and
  // values, then the program that was current comes back.
  saved.programs[2].name = "Renamed";
  saved.programs[2].values = {0.875f, 0.0f};
  ASSERT_TRUE(fxbank::writeBankFile(path("b.fxb"), saved, error));
  const RecorderLog log = runRecorder({"--load-bank", path("b.fxb"), "--program", "3", "--info"}, &result, noChunks);
  const size_t second = log.indexOf("program 2");
  ASSERT_LT(second, log.lines.size());
  EXPECT_LT(log.indexOf("program 1"), second);
  EXPECT_EQ(log.lines[second + 1], "param 0 0.875");
  EXPECT_EQ(log.lines[second + 2], "param 1 0");
  EXPECT_EQ(log.lines[second + 3], "program 0");
  EXPECT_TRUE(contains(result.out, "      3  Renamed\n")) << result.out;
  EXPECT_EQ(displayColumn(result.out), (std::vector<std::string>{"0.875", "Plain"}));

  runRecorder({"--load-bank", path("b.fxb"), "--save-bank", path("c.fxb")}, nullptr, noChunks);
  EXPECT_EQ(readFile(path("b.fxb")), readFile(path("c.fxb")));
}

// ---- Processing and host time ----------------------------------------------------------------

TEST_F(RenderTest, TimeInfoFollowsTempoAndStartAndOutputLandsInTheFile) {
  const RecorderLog log = runRecorder({"--signal", "dc", "--seconds", "0.5", "--tempo", "90", "--start-ppq", "2",
                                       "--block", "256", "--out", path("out.wav")});
  // The host sets the rate and the block size and resumes before the first processing call.
  const size_t firstProcess = log.indexOf(log.lines.empty() ? "" : "start") + 1;
  EXPECT_LT(log.indexOf("rate 48000"), log.indexOf("mains 1"));
  EXPECT_LT(log.indexOf("block 256"), log.indexOf("mains 1"));
  ASSERT_LT(firstProcess, log.lines.size());
  EXPECT_EQ(log.lines[firstProcess].rfind("process ", 0), 0u);
  EXPECT_LT(log.indexOf("mains 0"), log.lines.size());

  ASSERT_EQ(log.calls.size(), 94u);  // 24000 frames: 93 blocks of 256 and one of 192
  const double quarterPerFrame = 90.0 / (60.0 * 48000.0);
  for (size_t i = 0; i < log.calls.size(); ++i) {
    const ProcessCall& call = log.calls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(call.frames, i + 1 < log.calls.size() ? 256 : 192);
    EXPECT_FALSE(call.inPlace);
    EXPECT_NEAR(call.ppq, 2.0 + i * 256 * quarterPerFrame, 1e-9);
    EXPECT_EQ(call.tempo, 90.0);
    EXPECT_NEAR(call.samplePos, call.ppq / quarterPerFrame, 1e-3);
    EXPECT_EQ(call.barStart, 0.0);
    EXPECT_EQ(call.flags & (kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid),
              kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid);
    EXPECT_EQ(call.flags & (kVstTransportCycleActive | kVstCyclePosValid), 0);
    EXPECT_EQ((call.flags & kVstTransportChanged) != 0, i == 0);
  }

  const Audio audio = readAudio(path("out.wav"));
  EXPECT_EQ(audio.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(audio.channels, 2);
  EXPECT_EQ(audio.rate, 48000);
  ASSERT_EQ(audio.frames(), 24000);
  for (float sample : audio.samples) ASSERT_EQ(sample, 0.25f);  // dc 0.5 times the default gain 0.5
}

TEST_F(RenderTest, NotesArriveInTheBlockThatHoldsThemAtTheirOffset) {
  // From quarter 0.5, blocks of 500: quarter 1 is rendered frame 12000, the first frame of block
  // 24 (not one past block 23); quarter 2.3 is frame 43200, offset 200 of block 86. Each note-off
  // follows a sixteenth (6000 frames) later, ahead of a note-on at the same frame; a note before
  // the start never plays.
  const RecorderLog log = runRecorder({"--signal", "dc", "--start-ppq", "0.5", "--block", "500", "--seconds", "1.1",
                                       "--note", "2.3:51", "--note", "1.25:36", "--note", "1:36", "--note", "0.25:40",
                                       "--out", path("out.wav")});
  const std::vector<std::vector<long>> expected = {{12000, 0x90, 36, 100}, {18000, 0x80, 36, 0},
                                                   {18000, 0x90, 36, 100}, {24000, 0x80, 36, 0},
                                                   {43200, 0x90, 51, 100}, {49200, 0x80, 51, 0}};
  ASSERT_EQ(log.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log.events[i].frame, expected[i][0]) << i;
    EXPECT_EQ(log.events[i].status, expected[i][1]) << i;
    EXPECT_EQ(log.events[i].note, expected[i][2]) << i;
    EXPECT_EQ(log.events[i].velocity, expected[i][3]) << i;
  }
  EXPECT_TRUE(log.has("event 0 90 36 100"));    // block 24, offset 0
  EXPECT_TRUE(log.has("event 200 90 51 100"));  // block 86, offset 200
}

TEST_F(RenderTest, LoopWrapsTheSongPositionAndReplaysItsNotes) {
  const RecorderLog log = runRecorder({"--signal", "dc", "--loop", "1:2", "--seconds", "3", "--note", "1.5:40",
                                       "--out", path("out.wav")});
  // The host's loop: the position runs on from 0 and goes back by a quarter whenever it reaches 2.
  double position = 0;
  ASSERT_EQ(log.calls.size(), 282u);  // 144000 frames in blocks of 512
  bool wrapped = false;
  for (size_t i = 0; i < log.calls.size(); ++i) {
    const ProcessCall& call = log.calls[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(call.ppq, position, 1e-9);
    EXPECT_EQ(call.cycleStart, 1.0);
    EXPECT_EQ(call.cycleEnd, 2.0);
    EXPECT_EQ(call.flags & (kVstTransportCycleActive | kVstCyclePosValid | kVstTransportPlaying),
              kVstTransportCycleActive | kVstCyclePosValid | kVstTransportPlaying);
    position += call.frames * kQuarterPerFrame;
    if (position >= 2.0) {
      position -= 1.0;
      wrapped = true;
    }
  }
  EXPECT_TRUE(wrapped);
  // Quarter 1.5 comes round at rendered frame 36000 and then once every quarter (24000 frames).
  std::vector<long> noteOns, noteOffs;
  for (const Event& event : log.events) (event.status == 0x90 ? noteOns : noteOffs).push_back(event.frame);
  EXPECT_EQ(noteOns, (std::vector<long>{36000, 60000, 84000, 108000, 132000}));
  EXPECT_EQ(noteOffs, (std::vector<long>{42000, 66000, 90000, 114000, 138000}));
}

TEST_F(RenderTest, StoppedTransportHoldsThePosition) {
  // Stopped, the flags say so and the position stays; notes count in rendered time from the
  // start (quarter 4 is half a quarter after 3.5: frame 12000).
  const RecorderLog log = runRecorder({"--signal", "dc", "--stopped", "--start-ppq", "3.5", "--loop", "0:4",
                                       "--bars", "1", "--note", "4:40", "--out", path("out.wav")});
  ASSERT_EQ(log.calls.size(), 188u);  // 96000 frames
  for (const ProcessCall& call : log.calls) {
    EXPECT_EQ(call.ppq, 3.5);
    EXPECT_EQ(call.flags & kVstTransportPlaying, 0);
    EXPECT_EQ(call.flags & (kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid),
              kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid);
  }
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].frame, 12000);
  EXPECT_EQ(log.events[1].frame, 18000);
}

// Automation, tempo and transport changes land between blocks, before the block that reaches
// their quarter: a parameter through setParameter just before that block's processing call, a
// tempo or transport state in that block's time information. While stopped, the position holds
// and quarters count in rendered time.
TEST_F(RenderTest, TimedChangesLandBeforeTheBlockThatReachesTheirQuarter) {
  const RecorderLog log = runRecorder({"--signal", "dc", "--seconds", "2", "--block", "480",
                                       "--automate", "1.01:0=0.5", "--tempo-at", "2.01:240",
                                       "--stop-at", "3.01", "--play-at", "4.01"});
  const size_t param = log.indexOf("param 0 0.5");
  ASSERT_LT(param, log.lines.size());
  size_t call = 0;  // the processing call that follows the parameter
  for (size_t i = 0, seen = 0; i < log.lines.size(); ++i) {
    if (log.lines[i].rfind("process ", 0) != 0) continue;
    if (i > param) {
      call = seen;
      break;
    }
    ++seen;
  }
  ASSERT_LT(call, log.calls.size());
  const double span120 = 480 * 120 / (60.0 * 48000);  // quarters per block at 120 BPM
  EXPECT_LE(log.calls[call].ppq, 1.01);
  EXPECT_GT(log.calls[call].ppq + span120, 1.01);

  size_t fast = 0, stopped = 0, played = 0;
  for (size_t i = 1; i < log.calls.size(); ++i) {
    const ProcessCall& c = log.calls[i];
    if (!fast && c.tempo == 240) fast = i;
    if (!stopped && !(c.flags & kVstTransportPlaying)) stopped = i;
    if (stopped && !played && (c.flags & kVstTransportPlaying)) played = i;
  }
  ASSERT_TRUE(fast && stopped && played);
  EXPECT_EQ(log.calls[fast - 1].tempo, 120);
  EXPECT_LE(log.calls[fast].ppq, 2.01);
  EXPECT_GT(log.calls[fast].ppq + span120, 2.01);
  const double span240 = 2 * span120;
  EXPECT_LE(log.calls[stopped].ppq, 3.01);
  EXPECT_GT(log.calls[stopped].ppq + span240, 3.01);
  EXPECT_TRUE(log.calls[stopped].flags & kVstTransportChanged);
  // Stopped for one quarter of rendered time at 240 BPM, the position held; then on from there.
  EXPECT_NEAR(static_cast<double>(played - stopped), 1.0 / span240, 1.0);
  for (size_t i = stopped; i <= played; ++i) EXPECT_EQ(log.calls[i].ppq, log.calls[stopped].ppq);
  EXPECT_TRUE(log.calls[played].flags & kVstTransportChanged);
  EXPECT_FALSE(log.calls[played + 1].flags & kVstTransportChanged);
}

TEST_F(RenderTest, InPlaceHandsTheSameBuffersAndGivesTheSameOutput) {
  const RecorderLog apart = runRecorder({"--signal", "noise", "--bars", "1", "--block", "300", "--out", path("apart.wav")});
  const RecorderLog inPlace =
      runRecorder({"--signal", "noise", "--bars", "1", "--block", "300", "--in-place", "--out", path("in-place.wav")});
  ASSERT_FALSE(apart.calls.empty());
  ASSERT_EQ(apart.calls.size(), inPlace.calls.size());
  for (size_t i = 0; i < apart.calls.size(); ++i) {
    EXPECT_FALSE(apart.calls[i].inPlace);
    EXPECT_TRUE(inPlace.calls[i].inPlace);
  }
  const Audio a = readAudio(path("apart.wav")), b = readAudio(path("in-place.wav"));
  ASSERT_EQ(a.frames(), 96000);
  EXPECT_EQ(a.samples, b.samples);
  float peak = 0;
  for (float sample : a.samples) peak = std::max(peak, std::fabs(sample));
  EXPECT_GT(peak, 0.2f);  // noise at 0.5 times the gain 0.5, not silence
  EXPECT_LE(peak, 0.25f);
}

TEST_F(RenderTest, InputFileSetsTheRateAndAMonoFileFeedsBothChannels) {
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path("mono.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::vector<float> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f - 0.5f;
  sf_writef_float(file, ramp.data(), static_cast<sf_count_t>(ramp.size()));
  sf_close(file);

  const RecorderLog log = runRecorder({"--in", path("mono.wav"), "--param", "0=1", "--out", path("out.wav")});
  EXPECT_TRUE(log.has("rate 44100"));
  EXPECT_FALSE(log.has("rate 48000"));  // the plug-in only ever hears the file's rate
  const Audio audio = readAudio(path("out.wav"));
  ASSERT_EQ(audio.channels, 2);
  EXPECT_EQ(audio.rate, 44100);
  ASSERT_EQ(audio.frames(), 1000);
  for (size_t i = 0; i < ramp.size(); ++i) {
    ASSERT_EQ(audio.samples[2 * i], ramp[i]) << i;
    ASSERT_EQ(audio.samples[2 * i + 1], ramp[i]) << i;
  }

  // Other formats by extension; a rate that differs from the file's is refused, not resampled.
  for (const auto& [name, format] : {std::pair<const char*, int>{"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                                     {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}}) {
    runRecorder({"--in", path("mono.wav"), "--out", path(name)});
    EXPECT_EQ(readAudio(path(name)).format, format) << name;
    EXPECT_EQ(readAudio(path(name)).frames(), 1000) << name;
  }
  const RunResult refused = run({"--plugin", kRecorder, "--in", path("mono.wav"), "--rate", "48000", "--out", path("x.wav")});
  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(contains(refused.err, "no resampling")) << refused.err;
}

TEST_F(RenderTest, ProgressShowsOnATerminalOnly) {
  // Every other run has standard error on a file and checks that it stays empty.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string follower = ptsname(terminal);
  const RunResult result = run({"--plugin", kRecorder, "--signal", "dc", "--bars", "8", "--out", path("out.wav")}, {},
                               follower.c_str());
  EXPECT_EQ(result.status, 0);
  fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
  close(terminal);
  EXPECT_TRUE(contains(shown, "rendering  50%")) << shown;
  EXPECT_TRUE(contains(shown, "rendering 100%")) << shown;
}

// The report's sixteenths: bar.beat.sixteenth, the level in dBFS and how much was open; and
// its bars' gain strips.
struct Report {
  std::vector<std::pair<std::string, std::string>> levels;
  std::vector<std::string> open;
  std::vector<std::string> strips;
};
Report readReport(const std::string& out) {
  Report report;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    char position[32], level[32], open[32];
    int bar;
    if (std::sscanf(line.c_str(), " %31[0-9.] %31s dBFS %*f open %31s", position, level, open) == 3) {
      report.levels.emplace_back(position, level);
      report.open.push_back(open);
    } else if (std::sscanf(line.c_str(), " %d  |", &bar) == 1 && line.find('|') != std::string::npos) {
      report.strips.push_back(line.substr(line.find('|')));
    }
  }
  return report;
}

TEST_F(RenderTest, ReportShowsWhatTheGateDoesPerSixteenth) {
  // The recorder in Mode Gate opens the first eighth of each quarter and closes the second.
  using Lines = std::vector<std::pair<std::string, std::string>>;
  using Texts = std::vector<std::string>;
  RunResult result;
  runRecorder({"--param", "0=1", "--param", "1=1", "--signal", "dc", "--start-ppq", "0.5", "--bars", "1", "--report"},
              &result);
  Report report = readReport(result.out);
  ASSERT_EQ(report.levels.size(), 16u) << result.out;
  EXPECT_EQ(report.levels[0], (std::pair<std::string, std::string>{"1.1.3", "-inf"}));
  EXPECT_EQ(report.levels[2], (std::pair<std::string, std::string>{"1.2.1", "-6.02"}));
  EXPECT_EQ(report.levels[15], (std::pair<std::string, std::string>{"2.1.2", "-6.02"}));
  EXPECT_EQ(report.open, (Texts{"0%", "0%", "100%", "100%", "0%", "0%", "100%", "100%", "0%", "0%",
                                "100%", "100%", "0%", "0%", "100%", "100%"}));
  // Four characters per sixteenth, the quarters between bars; what the render did not reach blank.
  EXPECT_EQ(report.strips,
            (Texts{"|        ________|########________|########________|########________|",
                   "|########        |                |                |                |"}))
      << result.out;

  // Inside a loop the sixteenths of each pass are reported again, and each pass has its strip.
  runRecorder({"--param", "0=1", "--param", "1=1", "--signal", "dc", "--loop", "1:2", "--seconds", "1.5",
               "--report"},
              &result);
  report = readReport(result.out);
  EXPECT_EQ(report.levels, (Lines{{"1.1.1", "-6.02"}, {"1.1.2", "-6.02"}, {"1.1.3", "-inf"},
                                  {"1.1.4", "-inf"}, {"1.2.1", "-6.02"}, {"1.2.2", "-6.02"},
                                  {"1.2.3", "-inf"}, {"1.2.4", "-inf"}, {"1.2.1", "-6.02"},
                                  {"1.2.2", "-6.02"}, {"1.2.3", "-inf"}, {"1.2.4", "-inf"}}))
      << result.out;
  EXPECT_EQ(report.strips,
            (Texts{"|########________|########________|                |                |",
                   "|                |########________|                |                |"}));
}

// A render starts where the options put it, as in a host that restored a state long before play:
// the levels given on the command line hold from the first frame, so a fully wet, closed step
// is silent at once; a level automated during the render glides (50 ms) from its quarter on.
TEST_F(RenderTest, Tidemill1StartsAtTheStateTheOptionsGive) {
  const std::string plugin = buildDir() + "/tests/module/Tidemill1.so";
  if (buildDir().empty() || !fileExists(plugin)) GTEST_SKIP() << plugin << " is not built";
  // No bank: the programs are "Basic", every lane closed, Dry/Wet 25/75.
  const RunResult wet = run({"--plugin", plugin, "--signal", "dc", "--bars", "1", "--param", "1=1",
                             "--param", "6=0.5", "--out", path("wet.wav")});
  ASSERT_EQ(wet.status, 0) << wet.err;
  const Audio audio = readAudio(path("wet.wav"));
  ASSERT_GT(audio.frames(), 0);
  EXPECT_EQ(audio.at(0, 0), 0.0f);
  EXPECT_EQ(audio.at(0, 1), 0.0f);

  // All dry (Dry/Wet 0) with the dry level at silence, then back up to 0 dB at quarter 2.
  const RunResult result = run({"--plugin", plugin, "--signal", "dc", "--bars", "1", "--param",
                                "1=0", "--param", "5=0", "--automate", "2:5=0.5", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Report report = readReport(result.out);
  ASSERT_EQ(report.levels.size(), 16u) << result.out;
  // Silent until the block that reaches quarter 2 (at most a block before it), where the glide
  // up begins.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(report.levels[i].second, "-inf") << result.out;
  EXPECT_NE(report.levels[7].second, "-inf") << result.out;
  EXPECT_NE(report.open[7], "100%") << result.out;
  EXPECT_EQ(report.levels[15].second, "-6.02") << result.out;  // the automated level, settled
  EXPECT_EQ(report.open[15], "100%");
}

}  // namespace
