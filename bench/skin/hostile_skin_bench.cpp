// The editor opened (the document read and built, the first idle, closed) on the worst skins the
// skin caps admit, each a skin.xml of the largest size taken: one element with as many attributes
// as fit, a CONSTANTS list of as many names as fit, as many controls as fit, and elements of the
// most attributes, each element defining four new constants; and four pictures of the largest
// bitmap size, the skin's whole pixel budget; and a wizard menu reading a wizard file of the
// largest size taken; and a skin.xml of empty elements, whose tree takes the most memory. The baseline is the same open on
// the 60-control skin of skin_bench.cpp, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/vst2/tidemill1.h"
#include "host/gui/cframe.h"
#include "host/platform/message_box.h"
#include "host/platform/platform_paths.h"
#include "plugin/vstxsynth.h"
#include "skin/xml_gui_editor.h"
#include "tests/skin/skin_test_rig.h"

namespace {

// The cap on skin.xml (and on a wizard file), less room for the closing tags.
constexpr size_t kSkinXmlBytes = (4u << 20) - 64;
// The wizard file of kLargestWizard, beside the module (this program).
constexpr char kWizardName[] = "tm1-hostile-skin-bench-wizard.xml";

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2300 : 0;
}

void quiet(const char*, const char*) {}

enum Kind { kAttributes, kConstants, kControls, kWideElements, kLargestPictures, kLargestWizard,
           kMostElements };

std::string hostileDocument(Kind kind) {
  std::string doc = "<GUI><background filename=\"bg.bmp\"/>";
  int n = 0;
  switch (kind) {
    case kAttributes:
      doc += "<BRK";
      while (doc.size() < kSkinXmlBytes) doc += " a" + std::to_string(n++) + "=\"1\"";
      doc += "/>";
      break;
    case kConstants:
      doc += "<CONSTANTS>";
      while (doc.size() < kSkinXmlBytes) doc += "c" + std::to_string(n++) + ",";
      doc += "</CONSTANTS>";
      break;
    case kControls:
      for (; doc.size() < kSkinXmlBytes; n++)
        doc += "<knob x=\"" + std::to_string(n % 600) + "\" y=\"4\" w=\"8\" h=\"8\" id=\"" +
               std::to_string(n % 8) + "\"/>";
      break;
    case kWideElements:
      for (; doc.size() < kSkinXmlBytes; n++) {
        const std::string k = std::to_string(n);
        doc += "<display x=\"x" + k + "=1\" y=\"y" + k + "=1\" w=\"w" + k + "=8\" h=\"h" + k + "=8\"";
        for (int a = 0; a < 60; a++) doc += " f" + std::to_string(a) + "=\"1\"";
        doc += "/>";
      }
      break;
    case kMostElements:  // the most memory the document tree takes for its size
      while (doc.size() < kSkinXmlBytes) doc += "<a/>";
      break;
    case kLargestWizard:
      doc += "<wizard x=\"0\" y=\"0\" w=\"60\" h=\"12\" source=\"" + std::string(kWizardName) +
             "\"/>";
      break;
    case kLargestPictures:
      // Four pictures of the largest size a bitmap may have, together the skin's pixel budget:
      // the background and three knob strips drawn over it.
      doc = "<GUI><background filename=\"big0.bmp\"/>";
      for (int i = 1; i < 4; i++)
        doc += "<knob x=\"0\" y=\"0\" w=\"4096\" h=\"4096\" id=\"1\" bitmap_handle=\"big" +
               std::to_string(i) + ".bmp\"/>";
      break;
  }
  return doc + "</GUI>";
}

class HostileSkin {
 public:
  explicit HostileSkin(const std::string& document) {
    char pattern[] = "/tmp/tm1-hostile-skin-XXXXXX";
    root = mkdtemp(pattern);
    const std::string skin = root + "/Vantrel/TM1/Skins/skin";
    std::filesystem::create_directories(skin);
    setenv("XDG_DATA_DIRS", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    write(skin + "/bg.bmp", skintest::bmpBytes(640, 420, [](long, long) {
            return skintest::rgb(30, 30, 30);
          }));
    write(skin + "/skin.xml", document);
    if (document.find(kWizardName) != std::string::npos) {
      char module[4096] = {};
      if (ownModulePath(module, sizeof module)) {
        wizard = std::filesystem::path(module).parent_path() / kWizardName;
        std::string text = "<settings><PRESET name=\"A\">";
        while (text.size() < kSkinXmlBytes) text += "<SET param=\"1\" value=\"0.5\"/>";
        write(wizard.string(), text + "</PRESET></settings>");
      }
    }
    if (document.find("big0.bmp") != std::string::npos) {
      const std::string big = skintest::bmpBytes(4096, 4096, [](long x, long y) {
        return skintest::rgb(x % 256, y % 256, 40);
      });
      for (int i = 0; i < 4; i++) write(skin + "/big" + std::to_string(i) + ".bmp", big);
    }
  }
  ~HostileSkin() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!wizard.empty()) std::filesystem::remove(wizard, ignored);
  }

 private:
  static void write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string root;
  std::filesystem::path wizard;
};

void openOnce(AEffect* e) {
  if (e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0) != 1) std::abort();  // no editor
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
}

void openHostileSkin(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  HostileSkin skin(hostileDocument(kind));
  const MessageSink previous = setMessageSink(&quiet);
  std::unique_ptr<VstXSynth> fx(newTidemill1(hostCallback));
  for (auto _ : state) openOnce(fx->getAeffect());
  setMessageSink(previous);
}

// Baseline: a skin of one background and 60 small controls.
void openSmallSkin(benchmark::State& state) {
  std::string doc = "<GUI><background filename=\"bg.bmp\"/>";
  for (int i = 0; i < 60; i++)
    doc += "<knob x=\"" + std::to_string(i * 10) + "\" y=\"4\" w=\"8\" h=\"8\" id=\"" +
           std::to_string(i % 8) + "\"/>";
  HostileSkin skin(doc + "</GUI>");
  std::unique_ptr<VstXSynth> fx(newTidemill1(hostCallback));
  for (auto _ : state) openOnce(fx->getAeffect());
}

}  // namespace

BENCHMARK(openSmallSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(openHostileSkin)
    ->ArgName("kind")
    ->Arg(kAttributes)
    ->Arg(kConstants)
    ->Arg(kControls)
    ->Arg(kWideElements)
    ->Arg(kLargestPictures)
    ->Arg(kLargestWizard)
    ->Arg(kMostElements)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
