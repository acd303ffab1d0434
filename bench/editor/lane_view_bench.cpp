// The lane view in a frame of an editor's size (700 x 460, three lane views of 576 x 120), as the
// editor drives it:
//   IdleTailMove     the editor's idle when only the play position moved (the tail alone)
//   IdleFullRedraw   baseline: the same idle when the view is drawn whole (picture and tail)
//   DragStep         one step of a freehand stroke: the lane written, the picture repainted and
//                    put on screen at once, plus the press and release around it
//   Repaint          baseline: the picture repainted alone
// The counter pixels_changed is the largest number of frame pixels that one idle tail move
// changed, over moves of 1, 7 and 40 columns and across the lane's end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "editor/cdrawingcontrol.h"
#include "host/gui/vstgui.h"

using namespace VSTGUI;

namespace {

struct EditorScene {
  EditorScene() : patterns(kNumPatterns), frame(new CFrame(CRect(0, 0, 700, 460), nullptr, nullptr)) {
    for (PatternRecord& p : patterns) {
      p.stepKind = 0;
      p.stepCount = 8;
      p.subdivisions = 1;
      for (int lane = 0; lane < kNumLanes; ++lane)
        for (int c = 0; c < kLaneTicks; ++c)
          p.lanes[lane][c] = 0.5f + 0.45f * std::sin(c * 0.05f + lane);
    }
    for (int lane = 0; lane < kNumLanes; ++lane) {
      const long top = 20 + lane * 140;
      views[lane] = new CDrawingControl(kLaneTicks, CRect(60, top, 636, top + 120), 4096 + lane,
                                        patterns.data());
      views[lane]->setLane(lane);
      frame->addView(views[lane]);
    }
    frame->setInputSource(&input);
    idle();
  }
  ~EditorScene() { delete frame; }

  void idle() {
    views[0]->setIdleDrawing(true);
    frame->idle();
    views[0]->setIdleDrawing(false);
  }
  std::vector<uint32_t> pixels() {
    PlatformSurface* s = frame->getBackBuffer()->getSurface();
    std::vector<uint32_t> out;
    for (int y = 0; y < s->height(); ++y)
      out.insert(out.end(), s->pixels() + y * s->stride(), s->pixels() + y * s->stride() + s->width());
    return out;
  }

  std::vector<PatternRecord> patterns;
  CFrame* frame;
  CDrawingControl* views[kNumLanes];
  CScriptedInput input;
};

void IdleTailMove(benchmark::State& state) {
  EditorScene scene;
  // The most pixels one move changes.
  long most = 0;
  int cursor = 0;
  for (int step : {1, 7, 40, 1, 7, 40}) {
    for (int k = 0; k < 30; ++k) {
      const std::vector<uint32_t> before = scene.pixels();
      cursor = (cursor + step) % kLaneTicks;
      scene.views[0]->setCursor(cursor);
      scene.idle();
      const std::vector<uint32_t> after = scene.pixels();
      long changed = 0;
      for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
      if (changed > most) most = changed;
    }
  }
  for (auto _ : state) {
    cursor = (cursor + 7) % kLaneTicks;
    scene.views[0]->setCursor(cursor);
    scene.idle();
  }
  state.counters["pixels_changed"] = static_cast<double>(most);
}
BENCHMARK(IdleTailMove);

void IdleFullRedraw(benchmark::State& state) {
  EditorScene scene;
  int cursor = 0;
  for (auto _ : state) {
    cursor = (cursor + 7) % kLaneTicks;
    scene.views[0]->setCursor(cursor);
    scene.views[0]->setDirty(true);
    scene.idle();
  }
}
BENCHMARK(IdleFullRedraw);

void DragStep(benchmark::State& state) {
  EditorScene scene;
  CDrawingControl* view = scene.views[0];
  int column = 0;
  for (auto _ : state) {
    const CPoint press(60 + column, 80), to(60 + column + 3, 40 + column % 60);
    scene.input.clear();
    scene.input.add(kLButton, press).add(kLButton, to).add(0, to);
    CPoint where = press;
    scene.frame->mouse(nullptr, where);
    column = (column + 5) % 560;
  }
  benchmark::DoNotOptimize(view->getCursor());
}
BENCHMARK(DragStep);

void Repaint(benchmark::State& state) {
  EditorScene scene;
  for (auto _ : state) scene.views[0]->repaint();
}
BENCHMARK(Repaint);

}  // namespace

BENCHMARK_MAIN();
