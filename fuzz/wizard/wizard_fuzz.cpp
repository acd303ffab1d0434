// Wizard files from outside: each input becomes the wizard file of a skin's wizard menu, beside
// the module, and the editor is opened on that skin. A file that fails must say why with one of
// the wizard's messages and leave no menu and no record behind; a file that is read must give a
// menu whose records all belong to its entries, and choosing every preset must set only the
// effect's parameters, never to a number that is not one, and without telling the host.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_check.h"
#include "host/gui/cframe.h"
#include "host/gui/coptionmenu.h"
#include "host/platform/message_box.h"
#include "host/platform/platform_paths.h"
#include "host/vst/audioeffectx.h"
#include "skin/xml_gui_editor.h"

namespace {

constexpr int kParameters = 8;
int gAutomations = 0;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterAutomate) gAutomations++;
  return opcode == audioMasterVersion ? 2300 : 0;
}

// Eight parameters that hand every change to the editor, as the plug-in's do.
class Effect : public AudioEffectX {
 public:
  Effect() : AudioEffectX(host, 1, kParameters) {}
  void setParameter(VstInt32 index, float v) override {
    FUZZ_CHECK(!std::isnan(v));
    if (index < 0 || index >= kParameters) return;
    values[index] = v;
    if (skinEditor) skinEditor->parameterChanged(index, v);
  }
  float getParameter(VstInt32 index) override {
    return index >= 0 && index < kParameters ? values[index] : 0.f;
  }
  float values[kParameters] = {};
  xmlGuiEditor* skinEditor = nullptr;
};

std::string gScratch, gWizards, gWizardFile;
std::vector<std::string> gMessages;
Effect* gEffect = nullptr;
xmlGuiEditor* gEditor = nullptr;

void record(const char* caption, const char* text) {
  gMessages.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

void removeScratch() {
  std::error_code error;
  std::filesystem::remove_all(gScratch, error);
  std::filesystem::remove_all(gWizards, error);
}

void writeFile(const std::string& path, const void* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
}

bool isWizardMessage(const std::string& m) {
  static const char* const kKnown[] = {
      "Skin error: Source file for wizard not found", "Skin error: Error reading wizard file",
      "Skin error: Missing <settings> tag in wizard file", "Skin error: Missing wizard preset name"};
  for (const char* known : kKnown)
    if (m == known) return true;
  return m.rfind("Error evaluating wizard parameter: ", 0) == 0 ||
         m.rfind("Error evaluating wizard value: ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char scratch[] = "/tmp/tm1-fuzz-wizard-XXXXXX";
  FUZZ_CHECK(mkdtemp(scratch) != nullptr);
  gScratch = scratch;
  // Wizard files lie beside the module: here, the fuzz program.
  char module[260] = {};
  FUZZ_CHECK(ownModulePath(module, sizeof module));
  std::string wizards = std::filesystem::path(module).parent_path().string() + "/wizards-XXXXXX";
  FUZZ_CHECK(mkdtemp(&wizards[0]) != nullptr);
  gWizards = wizards;
  gWizardFile = gWizards + "/input.xml";
  std::atexit(&removeScratch);

  const std::filesystem::path skin = std::filesystem::path(gScratch) / "Vantrel/TM1/Skins/skin";
  std::filesystem::create_directories(skin);
  const std::string source = std::filesystem::path(gWizards).filename().string() + "/input.xml";
  const std::string document =
      "<GUI><background filename=\"none.bmp\"/>"
      "<CONSTANTS>P_MIX = 1, P_SWING, HALF = 0.5</CONSTANTS>"
      "<wizard x=\"0\" y=\"0\" w=\"60\" h=\"12\" source=\"" +
      source + "\"/></GUI>";
  writeFile((skin / "skin.xml").string(), document.data(), document.size());
  setenv("XDG_DATA_DIRS", gScratch.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gScratch + "/config").c_str(), 1);
  setMessageSink(&record);

  gEffect = new Effect;  // lives as long as the program, with its editor
  gEditor = new xmlGuiEditor(gEffect);
  gEffect->skinEditor = gEditor;
  FUZZ_CHECK(gMessages.empty());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFile(gWizardFile, data, size);
  gMessages.clear();
  gAutomations = 0;
  gEditor->close();
  FUZZ_CHECK(gEditor->open(nullptr));
  VSTGUI::CFrame* frame = gEditor->getFrame();
  FUZZ_CHECK(frame != nullptr);
  const GrowableArray<WizardEntry>& entries = gEditor->getWizardEntries();
  auto* menu = dynamic_cast<VSTGUI::COptionMenu*>(gEditor->findControl(1000));

  FUZZ_CHECK(gMessages.size() <= 1);
  if (!gMessages.empty()) {
    FUZZ_CHECK(isWizardMessage(gMessages[0]));
    FUZZ_CHECK(menu == nullptr);
    FUZZ_CHECK(entries.count() == 0);
    FUZZ_CHECK(frame->getNbViews() == 0);
    return 0;
  }
  FUZZ_CHECK(menu != nullptr);
  FUZZ_CHECK(menu->getValue() == 0.f);
  for (const WizardEntry& e : entries) {
    FUZZ_CHECK(e.wizardNumber == 0);
    FUZZ_CHECK(e.presetNumber >= 0 && e.presetNumber < menu->getNbEntries());
    FUZZ_CHECK(!std::isnan(e.value) && !std::isinf(e.value));
  }
  // Every preset, up to a few hundred.
  for (long p = 0; p < menu->getNbEntries() && p < 256; p++) {
    menu->setValue(static_cast<float>(p));
    gEditor->valueChanged(frame->getBackBuffer(), menu);
    FUZZ_CHECK(menu->getValue() == 0.f);
  }
  gEditor->idle();
  FUZZ_CHECK(gAutomations == 0);
  FUZZ_CHECK(gMessages.empty());
  return 0;
}
