// The built plug-in reached only through its binary interface, as a host reaches it: its editor
// opened in a real X window on a skin the test writes, a gate drawn into the lane view with the
// real pointer (XTest), audio rendered through the same instance, the drawn gate found in the
// output levels, and the bank saved and loaded into a fresh instance that plays the same gate.
// A picture of the editor with the play position mid-bar and the meters moving, and the bank with
// the drawn gate, are written to the build folder. Needs an X server (xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/platform/editor_window.h"
#include "tests/editor/pattern_editor_skin.h"
#include "tools/host/fx_bank_file.h"
#include "tools/host/plugin_host.h"

// Last: the X11 headers define macros that clash with names above.
#include "tests/common/x11_test_display.h"

using namespace editortest;

namespace {

constexpr double kRate = 48000;
constexpr double kTicksPerFrame = 144.0 * 120 / (60.0 * kRate);  // 120 BPM
constexpr int kBarFrames = 96000;
constexpr float kInput = 0.5f;

// Lane 0 of pattern 0 of program 0 inside the effect's chunk (the bank's records).
constexpr size_t kLaneOffset = 96 + 4;

// A scratch folder holding the data folder with the default skin, made the plug-in's data,
// home and settings folders for the run.
struct ScratchFolders {
  ScratchFolders() {
    char pattern[] = "/tmp/tm1-editor-e2e-XXXXXX";
    root = mkdtemp(pattern);
    const std::string skin = root + "/data/Vantrel/TM1/Skins/skin";
    std::filesystem::create_directories(skin);
    std::filesystem::create_directories(root + "/home");
    writePatternSkinBitmaps([&](const std::string& name, const std::string& bytes) {
      std::ofstream(skin + "/" + name, std::ios::binary) << bytes;
    });
    std::ofstream(skin + "/skin.xml") << "<GUI>" + patternSkinElements() + "</GUI>";
    setenv("XDG_DATA_DIRS", (root + "/data").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
  }
  ~ScratchFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

// A host playing at 120 BPM from the start of the song.
void startPlaying(PluginHost& host) {
  host.sampleRate = kRate;
  host.timeInfo = VstTimeInfo{};
  host.timeInfo.sampleRate = kRate;
  host.timeInfo.tempo = 120;
  host.timeInfo.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  host.dispatch(effSetBlockSize, 0, 512);
  host.dispatch(effMainsChanged, 0, 1);
}

// Plays frames of a constant input in blocks of 512, the song moving on; calls between(block)
// after every block; returns the left output.
template <class F>
std::vector<float> play(PluginHost& host, long& played, int frames, F between) {
  std::vector<float> out, l(512), r(512), ol(512), orr(512);
  for (int done = 0, block = 0; done < frames; done += 512, block++) {
    const int n = frames - done < 512 ? frames - done : 512;
    std::fill(l.begin(), l.end(), kInput);
    std::fill(r.begin(), r.end(), kInput);
    float* in[2] = {l.data(), r.data()};
    float* o[2] = {ol.data(), orr.data()};
    host.processReplacing(in, o, n);
    played += n;
    host.timeInfo.ppqPos = played * 120 / (60.0 * kRate);
    out.insert(out.end(), ol.begin(), ol.begin() + n);
    between(block);
  }
  return out;
}
std::vector<float> play(PluginHost& host, long& played, int frames) {
  return play(host, played, frames, [](int) {});
}

float laneValue(const PluginHost& host, int column) {
  void* data = nullptr;
  const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
  if (!data || size < static_cast<VstIntPtr>(kLaneOffset + 4 * 576)) return -1.f;
  float v;
  std::memcpy(&v, static_cast<const char*>(data) + kLaneOffset + 4 * column, 4);
  return v;
}

// The largest output magnitude over the frames of ticks [from, to) of the bar.
float peakOver(const std::vector<float>& out, double fromTick, double toTick) {
  float peak = 0;
  for (long f = static_cast<long>(fromTick / kTicksPerFrame);
       f < static_cast<long>(toTick / kTicksPerFrame) && f < static_cast<long>(out.size()); f++)
    peak = std::max(peak, std::fabs(out[static_cast<size_t>(f)]));
  return peak;
}
float lowestOver(const std::vector<float>& out, double fromTick, double toTick) {
  float low = 10;
  for (long f = static_cast<long>(fromTick / kTicksPerFrame);
       f < static_cast<long>(toTick / kTicksPerFrame) && f < static_cast<long>(out.size()); f++)
    low = std::min(low, std::fabs(out[static_cast<size_t>(f)]));
  return low;
}

}  // namespace

TEST(EditorEndToEnd, DrawAGateRenderItSaveAndReloadTheBank) {
  tm1test::XTestCalls xtest;
  const char* why = nullptr;
  Display* d = tm1test::openPointerDisplay(xtest, why);
  if (!d) GTEST_SKIP() << why;
  ScratchFolders folders;

  PluginHost host;
  ASSERT_TRUE(host.load(TM1_PLUGIN_PATH)) << host.error();
  startPlaying(host);
  host.setParameter(1, 1.f);  // all wet: the output is the gate times the input
  ERect* rect = nullptr;
  ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_EQ(rect->right, PatternSkin::kWidth);
  ASSERT_EQ(rect->bottom, PatternSkin::kHeight);
  std::string error;
  std::unique_ptr<EditorWindow> window(
      openEditorWindow(PatternSkin::kWidth, PatternSkin::kHeight, "Tidemill1", error));
  ASSERT_NE(window, nullptr) << error;
  const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(window->nativeWindow()));
  ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window->nativeWindow()), 1);
  auto shows = [&](long x, long y, VSTGUI::CColor colour) {
    return tm1test::readPixel(d, parent, static_cast<int>(x), static_cast<int>(y)).sameRgb(colour);
  };
  const VSTGUI::CColor green = VSTGUI::MakeCColor(0, 255, 0, 0);
  // The closed lane: the curve along the view's bottom row.
  const long bottom = PatternSkin::kLaneTop + PatternSkin::kLaneHeight - 1;
  ASSERT_TRUE(tm1test::idleUntil(host.effect(), d, [&] {
    window->sync();
    return shows(PatternSkin::laneX(100), bottom, green);
  }));

  // A freehand stroke along the top of the lane over the first half of the bar: pressed at
  // column 0, moved one column, then eight columns at a time to column 288, released there. The server plays the
  // steps a few milliseconds apart while the editor tracks the pointer; they go through a
  // connection of their own, which the delays hold up, so that the pixel reads are not held up.
  Display* input = tm1test::openDisplay();
  ASSERT_NE(input, nullptr);
  auto at = [&](int column, long y) {
    return tm1test::screenPoint(d, parent, static_cast<int>(PatternSkin::laneX(column)),
                                static_cast<int>(y));
  };
  const long top = PatternSkin::kLaneTop;
  VSTGUI::CPoint p = at(0, top);
  xtest.motion(input, DefaultScreen(input), static_cast<int>(p.h), static_cast<int>(p.v), 0);
  xtest.button(input, 1, True, 40);
  // A pause one column on, so that the editor's next idle is inside the stroke before it moves.
  p = at(1, top);
  xtest.motion(input, DefaultScreen(input), static_cast<int>(p.h), static_cast<int>(p.v), 150);
  for (int column = 8; column <= 288; column += 8) {
    p = at(column, top);
    xtest.motion(input, DefaultScreen(input), static_cast<int>(p.h), static_cast<int>(p.v), 12);
  }
  xtest.button(input, 1, False, 60);
  XFlush(input);
  ASSERT_TRUE(tm1test::idleUntil(host.effect(), d, [&] {
    window->sync();
    return laneValue(host, 288) == 1.f;
  }));
  // The lane: a ramp over the first eight columns, open to column 288, closed after it.
  for (int column : {8, 100, 200, 288}) EXPECT_EQ(laneValue(host, column), 1.f) << column;
  for (int column : {289, 400, 575}) EXPECT_EQ(laneValue(host, column), 0.f) << column;
  EXPECT_TRUE(tm1test::idleUntil(host.effect(), d, [&] {
    window->sync();
    return shows(PatternSkin::laneX(200), top, green);
  }));

  // One bar through the same instance: the input passes over the drawn half and is shut out
  // over the rest.
  long played = 0;
  const std::vector<float> firstBar = play(host, played, kBarFrames);
  EXPECT_GT(lowestOver(firstBar, 20, 285), kInput * 0.97f);
  EXPECT_LT(peakOver(firstBar, 310, 575), kInput * 0.01f);

  // Play on to the middle of the next bar with the editor running, as a host does; the picture
  // then shows the play position mid-bar and the meters up.
  const int toMidBar = static_cast<int>(250 / kTicksPerFrame);
  play(host, played, toMidBar, [&](int block) {
    if (block % 4 == 0) {
      host.dispatch(effEditIdle);
      window->sync();
    }
  });
  host.dispatch(effEditIdle);
  window->sync();
  const long cursor = PatternSkin::laneX(250);
  EXPECT_TRUE(tm1test::idleUntil(host.effect(), d, [&] {
    window->sync();
    return shows(cursor, top, VSTGUI::MakeCColor(255, 255, 255, 0)) ||
           shows(cursor - 1, top, VSTGUI::MakeCColor(255, 255, 255, 0));
  }));
  // One more block before the last idle, so that the meters have fresh peaks to show.
  play(host, played, 256);
  host.dispatch(effEditIdle);
  window->sync();
  host.dispatch(effEditIdle);
  window->sync();
  const std::string picture = std::string(TM1_EDITOR_OUTPUT_DIR) + "/pattern-editor.png";
  EXPECT_TRUE(window->writePng(picture, error)) << error;
  host.dispatch(effEditClose);
  window.reset();

  // The bank, saved and loaded into a fresh instance, plays the same gate.
  fxbank::BankFile bank;
  ASSERT_TRUE(fxbank::captureBank(host, bank, error)) << error;
  // Kept in the build folder beside the picture, for looking at it with tm1-render --load-bank.
  const std::string bankFile = std::string(TM1_EDITOR_OUTPUT_DIR) + "/pattern-editor-drawn.fxb";
  ASSERT_TRUE(fxbank::writeBankFile(bankFile, bank, error)) << error;
  host.unload();

  PluginHost fresh;
  ASSERT_TRUE(fresh.load(TM1_PLUGIN_PATH)) << fresh.error();
  startPlaying(fresh);
  EXPECT_EQ(laneValue(fresh, 200), 0.f);
  fxbank::BankFile loaded;
  ASSERT_TRUE(fxbank::readBankFile(bankFile, loaded, error)) << error;
  ASSERT_TRUE(fxbank::applyBank(fresh, loaded, error)) << error;
  for (int column : {100, 200, 288}) EXPECT_EQ(laneValue(fresh, column), 1.f) << column;
  EXPECT_EQ(laneValue(fresh, 400), 0.f);
  EXPECT_EQ(fresh.getParameter(1), 1.f);
  long freshPlayed = 0;
  const std::vector<float> again = play(fresh, freshPlayed, kBarFrames);
  EXPECT_GT(lowestOver(again, 20, 285), kInput * 0.97f);
  EXPECT_LT(peakOver(again, 310, 575), kInput * 0.01f);
  for (long f = static_cast<long>(20 / kTicksPerFrame); f < kBarFrames; f += 97)
    ASSERT_NEAR(again[static_cast<size_t>(f)], firstBar[static_cast<size_t>(f)], 1e-4f) << f;
  fresh.unload();
  XCloseDisplay(input);
  XCloseDisplay(d);
}
