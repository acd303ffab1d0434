// Skins from outside: each input becomes a skin folder (skin.xml and up to four bitmaps), on
// which the effect's own editor is built as a host would have it: constructed (the background-only
// read that fixes the window size), opened without a window, idled, given parameter and program
// changes from the host, optionally clicked and changed by the user, idled again while the effect
// processes audio, and closed. Every message must carry one of the skin engine's captions, the
// window size must stay within the bitmap limits, the parameters in 0..1, every automation the
// skin causes must name a parameter with a value in 0..1, the patterns the editor wrote must keep
// a stored program's shape, and the audio must stay finite and bounded (fuzz/common/effect_rig.h).
//
// One effect serves every input, reset to a new one's state before each; the editor is built
// afresh for each input (it is small beside the effect, and its window size is only read at
// construction) and deleted before the input ends.
//
// Input layout: the host's four bytes, then sections split at each "\n#bmp\n" (at most five):
//   byte 0  bits 0-3: the program the host selects while the editor is open
//           bit 4: every control of the frame (up to 64) reports a user's change
//           bit 5: a left click at (4 x byte 2, 4 x byte 3), dragged 8 pixels down and released
//           bit 6: the editor is opened a second time before it is closed
//           bit 7: the effect processes in place
//   byte 1  the host sets parameter i to ((byte 1 + 73 i) mod 256) / 255; the user's change
//           of control k takes entry (byte 1 + k) of a menu, else ((byte 1 x (k + 1)) mod 256) / 255
//   then    skin.xml, then a.bmp, b.bmp, c.bmp and d.bmp; a missing section is a missing file
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/load_bitmap_file.h"
#include "editor/myeditor.h"
#include "fuzz/common/effect_rig.h"
#include "formats/vst2/tidemill1.h"
#include "fuzz/common/fuzz_check.h"
#include "host/gui/cframe.h"
#include "host/gui/cinputsource.h"
#include "host/gui/coptionmenu.h"
#include "host/platform/message_box.h"

namespace {

constexpr char kSeparator[] = "\n#bmp\n";
const char* const kFiles[] = {"skin.xml", "a.bmp", "b.bmp", "c.bmp", "d.bmp"};
constexpr int kSections = sizeof kFiles / sizeof kFiles[0];
constexpr long kUserChanges = 64;

std::string gScratch, gSkin;
VstXSynth* gEffect = nullptr;          // one effect for every input, reset before each
myEditor* gEditor = nullptr;           // built afresh for every input
bool gSectionWritten[kSections] = {};
std::vector<std::string> gCaptions;
int gAutomations = 0;

// The skin engine's captions (and the pattern editor's, which uses the same ones).
bool isKnownCaption(const std::string& caption) {
  static const char* const kKnown[] = {"Skin Error",
                                       "Skin error",
                                       "XML error",
                                       "Missing file",
                                       "Constants",
                                       "Bitmap not found",
                                       "VTSKIN: Bitmap not found",
                                       "Error evaluating wizard parameter",
                                       "Error evaluating wizard value",
                                       "SKIN SELECTED!"};
  for (const char* known : kKnown)
    if (caption == known) return true;
  return false;
}

void record(const char* caption, const char* text) {
  FUZZ_CHECK(text != nullptr);
  gCaptions.push_back(caption ? caption : "");
}

// The rig's host, which also checks what the editor automates.
VstIntPtr host(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
               float opt) {
  if (opcode == audioMasterAutomate) {
    FUZZ_CHECK(index >= 0 && index < kNumParams);
    FUZZ_CHECK(opt >= 0.0f && opt <= 1.0f);
    gAutomations++;
  }
  return fuzzrig::host(effect, opcode, index, value, ptr, opt);
}

void removeScratch() {
  std::error_code error;
  std::filesystem::remove_all(gScratch, error);
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
}

// Writes the sections of the input as the skin's files; a section the input does not have is
// removed, so that the names for it are missing files.
void writeSkin(const uint8_t* data, size_t size) {
  const size_t separatorSize = sizeof kSeparator - 1;
  size_t at = 0;
  bool more = true;
  for (int s = 0; s < kSections; s++) {
    const std::string path = gSkin + "/" + kFiles[s];
    if (!more) {
      if (gSectionWritten[s]) FUZZ_CHECK(std::remove(path.c_str()) == 0);
      gSectionWritten[s] = false;
      continue;
    }
    // The last section takes the rest, separators included.
    const void* found =
        s + 1 < kSections ? memmem(data + at, size - at, kSeparator, separatorSize) : nullptr;
    const size_t end = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : size;
    writeFile(path, data + at, end - at);
    gSectionWritten[s] = true;
    more = found != nullptr;
    at = found ? end + separatorSize : size;
  }
}

// A fresh editor, attached to the effect as construction does it, before the bank is set up.
void buildEditor() {
  gEffect->renewEditor();
  gEditor = static_cast<myEditor*>(gEffect->getEditor());
  FUZZ_CHECK(gEditor != nullptr);
}

void checkWindowSize() {
  ERect* rect = nullptr;
  FUZZ_CHECK(gEditor->getRect(&rect) && rect != nullptr);
  FUZZ_CHECK(rect->top == 0 && rect->left == 0);
  FUZZ_CHECK(rect->bottom >= 0 && rect->bottom <= kMaxBitmapSide);
  FUZZ_CHECK(rect->right >= 0 && rect->right <= kMaxBitmapSide);
}

void checkFrame() {
  VSTGUI::CFrame* frame = gEditor->getFrame();
  if (!frame) return;
  FUZZ_CHECK(frame->getWidth() >= 0 && frame->getWidth() <= kMaxBitmapSide);
  FUZZ_CHECK(frame->getHeight() >= 0 && frame->getHeight() <= kMaxBitmapSide);
}

void idle(int calls) {
  for (int i = 0; i < calls; i++) gEditor->idle();
}

// Every parameter from the host, as automation would set it.
void setParameters(uint8_t seed) {
  for (int i = 0; i < kNumParams; i++)
    gEffect->setParameter(i, static_cast<float>((seed + 73 * i) % 256) / 255.0f);
}

// Each control of the frame changes as if the user had moved it.
void changeEveryControl(uint8_t seed) {
  VSTGUI::CFrame* frame = gEditor->getFrame();
  if (!frame) return;
  for (long k = 0; k < frame->getNbViews() && k < kUserChanges; k++) {
    auto* control = dynamic_cast<VSTGUI::CControl*>(frame->getView(k));
    if (!control) continue;
    float value = static_cast<float>((seed * (k + 1)) % 256) / 255.0f;
    if (auto* menu = dynamic_cast<VSTGUI::COptionMenu*>(control))
      value = menu->getNbEntries() > 0 ? static_cast<float>((seed + k) % menu->getNbEntries()) : 0;
    control->setValue(value);
    gEditor->valueChanged(frame->getBackBuffer(), control);
  }
}

void click(long x, long y) {
  VSTGUI::CFrame* frame = gEditor->getFrame();
  if (!frame) return;
  VSTGUI::CScriptedInput input;
  input.add(VSTGUI::kLButton, VSTGUI::CPoint(x, y))
      .add(VSTGUI::kLButton, VSTGUI::CPoint(x, y + 4))
      .add(VSTGUI::kLButton, VSTGUI::CPoint(x, y + 8))
      .add(0, VSTGUI::CPoint(x, y + 8));
  frame->setInputSource(&input);
  VSTGUI::CPoint where(x, y);
  frame->mouse(frame->getBackBuffer(), where);
  frame->setInputSource(nullptr);
}

// What the editor wrote into the current program's patterns keeps the shape of a stored
// program: lane values finite and within 0..1 in magnitude, header bytes in their ranges.
void checkPatterns() {
  const PatternRecord* patterns = gEffect->getCurrentPatterns();
  FUZZ_CHECK(patterns != nullptr);
  for (int p = 0; p < kNumPatterns; p++) {
    const PatternRecord& pattern = patterns[p];
    FUZZ_CHECK(pattern.stepKind <= 1 && pattern.stepCount >= 1 &&
               pattern.nextLink <= kNumPatterns);
    FUZZ_CHECK(fuzzrig::peakOf(&pattern.lanes[0][0], kNumLanes * kLaneTicks) <= 1.0f);
  }
}

void play(bool inPlace) {
  for (int frames : {256, 1, 511}) fuzzrig::processBlock(*gEffect, frames, inPlace);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every input writes the skin's files: in memory where the machine has a folder for that.
  std::error_code error;
  std::string scratch = "/dev/shm/tm1-fuzz-skin-XXXXXX";
  if (!std::filesystem::is_directory("/dev/shm", error) || mkdtemp(&scratch[0]) == nullptr) {
    scratch = "/tmp/tm1-fuzz-skin-XXXXXX";
    FUZZ_CHECK(mkdtemp(&scratch[0]) != nullptr);
  }
  gScratch = scratch;
  std::atexit(&removeScratch);
  gSkin = gScratch + "/Vantrel/TM1/Skins/skin";
  std::filesystem::create_directories(gSkin);
  // The skins folder is found here; no default bank, no remembered skin of this machine.
  setenv("XDG_DATA_DIRS", gScratch.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gScratch + "/config").c_str(), 1);
  setMessageSink(&record);

  gEffect = newTidemill1(&host);  // lives as long as the program
  gEditor = static_cast<myEditor*>(gEffect->getEditor());
  FUZZ_CHECK(gEditor != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [head, body, bodySize] = fuzzrig::splitInput(data, size);
  writeSkin(body, bodySize);
  gAutomations = 0;

  // A new effect's state, with the editor it builds.
  buildEditor();
  gEffect->restoreConstructedState();
  gEffect->setSampleRate(static_cast<float>(fuzzrig::kSampleRate));
  gEffect->resume();
  fuzzrig::setTime(0, true, 0);
  checkWindowSize();

  // The host opens the editor and gives it idle time.
  const size_t before = gCaptions.size();
  const bool opened = gEditor->open(nullptr);
  if (!opened) {
    // Only a document that could not be read, or has no GUI element, leaves the editor empty.
    FUZZ_CHECK(gEditor->getFrame() == nullptr);
    FUZZ_CHECK(gCaptions.size() > before);
    FUZZ_CHECK(gCaptions.back() == "Missing file" || gCaptions.back() == "XML error");
  }
  checkFrame();
  idle(2);

  // Automation and a program change from the host, then the user.
  setParameters(head[1]);
  gEffect->setProgram(head[0] & 15);
  idle(1);
  if (head[0] & 16) changeEveryControl(head[1]);
  if (head[0] & 32) click(4L * head[2], 4L * head[3]);
  if (head[0] & 64) {
    FUZZ_CHECK(gEditor->open(nullptr) == opened);
    checkFrame();
  }
  fuzzrig::checkParameters(*gEffect);
  checkPatterns();

  // Audio with what the skin and the host set, the editor idling between blocks.
  play(head[0] & 128);
  idle(2);
  play(head[0] & 128);
  fuzzrig::checkParameters(*gEffect);
  fuzzrig::checkNames(*gEffect);

  // Closed, the editor takes parameter changes and idle calls without a frame.
  gEditor->close();
  FUZZ_CHECK(gEditor->getFrame() == nullptr);
  setParameters(static_cast<uint8_t>(head[1] + 1));
  idle(1);

  for (const std::string& caption : gCaptions) {
    if (!isKnownCaption(caption)) std::fprintf(stderr, "unknown caption: %s\n", caption.c_str());
    FUZZ_CHECK(isKnownCaption(caption));
  }

  // What the input built goes before it ends: libFuzzer runs an input again (a leak check)
  // whenever it allocated more than it freed, which an editor kept for the next input causes.
  gEffect->removeEditor();
  gEditor = nullptr;
  gCaptions.clear();
  return 0;
}
