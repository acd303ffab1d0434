// The plug-in's editor on a skin of 60 controls, headless, through the dispatcher as a host drives
// it: opening (the full load of the document and its bitmaps, and the first draw of the frame), an
// idle when nothing changed, and an idle after one parameter change from the host. The baseline is
// a full redraw of the same frame, in the same run; each figure is also given as a ratio to it.
// Every case runs at the editor's scale 1 and 2 (the argument; GDK_SCALE, no setting), so that
// the cost of a HiDPI editor is the ratio of the /2 case to the /1 case.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/vst2/tidemill1.h"
#include "host/gui/cframe.h"
#include "plugin/vstxsynth.h"
#include "skin/xml_gui_editor.h"
#include "tests/skin/skin_test_rig.h"

namespace {

using skintest::bmpBytes;
using skintest::rgb;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2300 : 0;
}

// A scratch data folder with a default skin of 60 controls: 15 animated knobs, 15 sliders,
// 10 on/off buttons, 10 linked displays, 4 text displays, the hover display and 5 option menus
// bound to parameters.
class SixtyControlSkin {
 public:
  explicit SixtyControlSkin(int scale) {
    char pattern[] = "/tmp/tm1-skin-bench-XXXXXX";
    root = mkdtemp(pattern);
    skin = root + "/Vantrel/TM1/Skins/skin";
    std::filesystem::create_directories(skin);
    setenv("XDG_DATA_DIRS", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
    write("bg.bmp", bmpBytes(640, 420, [](long x, long y) { return rgb(x % 256, y % 256, 60); }));
    write("strip.bmp",
          bmpBytes(32, 32 * 31, [](long x, long y) { return rgb(x * 8, (y / 32) * 8, 90); }));
    write("handle.bmp", bmpBytes(10, 16, [](long, long) { return rgb(200, 60, 60); }));
    write("onoff.bmp", bmpBytes(30, 40, [](long, long y) {
            return y < 20 ? rgb(60, 20, 20) : rgb(60, 220, 90);
          }));
    std::string doc = "<GUI><background filename=\"bg.bmp\"/>";
    for (int i = 0; i < 15; i++)
      doc += "<knob x=\"" + std::to_string(10 + i * 40) + "\" y=\"10\" w=\"32\" h=\"32\" id=\"" +
             std::to_string(i % 8) + "\" stackbmp=\"y\" bitmap_handle=\"strip.bmp\"/>";
    for (int i = 0; i < 15; i++)
      doc += "<slider x=\"10\" y=\"" + std::to_string(60 + i * 18) + "\" len=\"200\" id=\"" +
             std::to_string(i % 8) + "\" bitmap_handle=\"handle.bmp\"/>";
    for (int i = 0; i < 10; i++)
      doc += "<onoff x=\"" + std::to_string(240 + i * 36) + "\" y=\"60\" id=\"" +
             std::to_string(i % 8) + "\" bitmap_handle=\"onoff.bmp\"/>";
    for (int i = 0; i < 10; i++)
      doc += "<autodisp x=\"240\" y=\"" + std::to_string(100 + i * 22) +
             "\" w=\"90\" h=\"18\" id=\"" + std::to_string(100 + i) + "\" link=\"" +
             std::to_string(i % 8) + "\"/>";
    doc += "<anydisp x=\"340\" y=\"210\" w=\"120\" h=\"18\"/>";
    for (int i = 0; i < 4; i++)
      doc += "<display x=\"340\" y=\"" + std::to_string(100 + i * 22) +
             "\" w=\"120\" h=\"18\" id=\"" + std::to_string(200 + i) + "\" text=\"Display " +
             std::to_string(i) + "\"/>";
    for (int i = 0; i < 5; i++)
      doc +=
          "<optionmenu x=\"480\" y=\"" + std::to_string(100 + i * 22) +
          "\" w=\"120\" h=\"18\" id=\"" + std::to_string(i + 3) +
          "\"><list><entry>One</entry><entry>Two</entry><entry>Three</entry></list></optionmenu>";
    write("skin.xml", doc + "</GUI>");
  }
  ~SixtyControlSkin() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

 private:
  void write(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen((skin + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string root, skin;
};

struct Editor {
  Editor() : fx(newTidemill1(hostCallback)), e(fx->getAeffect()) {}
  void open() { e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0); }
  void idle() { e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0); }
  void close() { e->dispatcher(e, effEditClose, 0, 0, nullptr, 0); }
  VSTGUI::CFrame* frame() { return dynamic_cast<xmlGuiEditor*>(fx->getEditor())->getFrame(); }
  std::unique_ptr<VstXSynth> fx;
  AEffect* e;
};

void checkViews(benchmark::State& state, Editor& editor) {
  if (!editor.frame() || editor.frame()->getNbViews() != 60) state.SkipWithError("skin not built");
}

// Baseline: the whole frame drawn again (background and all 60 controls).
void fullRedraw(benchmark::State& state) {
  SixtyControlSkin skin(static_cast<int>(state.range(0)));
  Editor editor;
  editor.open();
  checkViews(state, editor);
  for (auto _ : state) {
    editor.frame()->draw();
    benchmark::ClobberMemory();
  }
  editor.close();
}

// The full load of the document and its bitmaps, the frame and its controls, the first draw.
void openAndFirstDraw(benchmark::State& state) {
  SixtyControlSkin skin(static_cast<int>(state.range(0)));
  Editor editor;
  for (auto _ : state) {
    editor.open();
    editor.idle();
    state.PauseTiming();
    checkViews(state, editor);
    editor.close();
    state.ResumeTiming();
  }
}

void idleNothingChanged(benchmark::State& state) {
  SixtyControlSkin skin(static_cast<int>(state.range(0)));
  Editor editor;
  editor.open();
  checkViews(state, editor);
  for (int i = 0; i < 4; i++) editor.idle();  // settled
  for (auto _ : state) editor.idle();
  editor.close();
}

// One host change of the Dry/Wet parameter (shown by two knobs, two sliders, an on/off button and
// two linked displays), then the idle that draws it.
void idleAfterHostChange(benchmark::State& state) {
  SixtyControlSkin skin(static_cast<int>(state.range(0)));
  Editor editor;
  editor.open();
  checkViews(state, editor);
  for (int i = 0; i < 4; i++) editor.idle();
  float v = 0.f;
  for (auto _ : state) {
    v = v > 0.5f ? 0.1f : 0.9f;
    editor.e->setParameter(editor.e, 1, v);
    editor.idle();
    state.PauseTiming();
    editor.idle();  // what the queue and the linked displays marked, drawn outside the timing
    state.ResumeTiming();
  }
  editor.close();
}

}  // namespace

BENCHMARK(fullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(openAndFirstDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(idleNothingChanged)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(idleAfterHostChange)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
