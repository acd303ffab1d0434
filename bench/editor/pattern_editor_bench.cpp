// The effect's whole editor, opened without a window on the tests' pattern skin (700 x 300: three
// lane views, the pattern controls and six meters), driven through its own idle:
//   EditorIdleTailMove   the editor's idle when only the play position moved: following, the
//                        cursor, the frame's redraw of the tail, the meters fetched under the lock
//   EditorIdleFullRedraw baseline: the same idle with the lane-0 view drawn whole
//   EditorDragStep       one step of a freehand stroke in the lane-0 view (the lane written, the
//                        picture repainted and put on screen), with the press and release
//   EditorLaneRepaint    baseline: the lane-0 view's picture repainted alone
// The counter pixels_changed is the largest number of frame pixels one tail-only idle changed,
// over moves of 1, 7 and 40 columns and across the lane's end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/cdrawingcontrol.h"
#include "editor/myeditor.h"
#include "formats/vst2/tidemill1.h"
#include "host/gui/vstgui.h"
#include "plugin/vstxsynth.h"
#include "tests/editor/pattern_editor_skin.h"

using namespace VSTGUI;


namespace {

VstIntPtr benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct EditorRun {
  EditorRun() {
    char pattern[] = "/tmp/tm1-editor-bench-XXXXXX";
    root = mkdtemp(pattern);
    const std::string skin = root + "/Vantrel/TM1/Skins/skin";
    std::filesystem::create_directories(skin);
    editortest::writePatternSkinBitmaps([&](const std::string& name, const std::string& bytes) {
      std::ofstream(skin + "/" + name, std::ios::binary) << bytes;
    });
    std::ofstream(skin + "/skin.xml") << "<GUI>" + editortest::patternSkinElements() + "</GUI>";
    setenv("XDG_DATA_DIRS", root.c_str(), 1);
    fx.reset(newTidemill1(&benchHost));
    for (PatternRecord* p = fx->getCurrentPatterns(); p < fx->getCurrentPatterns() + kNumPatterns; ++p)
      for (int lane = 0; lane < kNumLanes; ++lane)
        for (int c = 0; c < kLaneTicks; ++c)
          p->lanes[lane][c] = 0.5f + 0.45f * std::sin(c * 0.05f + lane);
    fx->getAeffect()->dispatcher(fx->getAeffect(), effEditOpen, 0, 0, nullptr, 0);
    editor = static_cast<myEditor*>(fx->getEditor());
    editor->getFrame()->setInputSource(&input);
    editor->idle();
    editor->idle();
  }
  ~EditorRun() {
    fx->getAeffect()->dispatcher(fx->getAeffect(), effEditClose, 0, 0, nullptr, 0);
    fx.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void moveCursor(int column) { fx->publishPlayState(0, column + 0.25); }
  std::vector<uint32_t> pixels() {
    PlatformSurface* s = editor->getFrame()->getBackBuffer()->getSurface();
    std::vector<uint32_t> out;
    for (int y = 0; y < s->height(); ++y)
      out.insert(out.end(), s->pixels() + y * s->stride(), s->pixels() + y * s->stride() + s->width());
    return out;
  }

  std::string root;
  std::unique_ptr<VstXSynth> fx;
  myEditor* editor = nullptr;
  CScriptedInput input;
};

void EditorIdleTailMove(benchmark::State& state) {
  EditorRun run;
  long most = 0;
  int cursor = 0;
  for (int step : {1, 7, 40, 1, 7, 40}) {
    for (int k = 0; k < 30; ++k) {
      const std::vector<uint32_t> before = run.pixels();
      cursor = (cursor + step) % kLaneTicks;
      run.moveCursor(cursor);
      run.editor->idle();
      const std::vector<uint32_t> after = run.pixels();
      long changed = 0;
      for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
      if (changed > most) most = changed;
    }
  }
  for (auto _ : state) {
    cursor = (cursor + 7) % kLaneTicks;
    run.moveCursor(cursor);
    run.editor->idle();
  }
  state.counters["pixels_changed"] = static_cast<double>(most);
}
BENCHMARK(EditorIdleTailMove);

void EditorIdleFullRedraw(benchmark::State& state) {
  EditorRun run;
  int cursor = 0;
  for (auto _ : state) {
    cursor = (cursor + 7) % kLaneTicks;
    run.moveCursor(cursor);
    run.editor->getLaneView(0)->setDirty(true);
    run.editor->idle();
  }
}
BENCHMARK(EditorIdleFullRedraw);

void EditorDragStep(benchmark::State& state) {
  EditorRun run;
  const long left = editortest::PatternSkin::kLaneLeft, top = editortest::PatternSkin::kLaneTop;
  int column = 0;
  for (auto _ : state) {
    const CPoint press(left + column, top + 60), to(left + column + 3, top + 20 + column % 60);
    run.input.clear();
    run.input.add(kLButton, press).add(kLButton, to).add(0, to);
    CPoint where = press;
    run.editor->getFrame()->mouse(nullptr, where);
    column = (column + 5) % 560;
  }
}
BENCHMARK(EditorDragStep);

void EditorLaneRepaint(benchmark::State& state) {
  EditorRun run;
  for (auto _ : state) run.editor->getLaneView(0)->repaint();
}
BENCHMARK(EditorLaneRepaint);

}  // namespace
